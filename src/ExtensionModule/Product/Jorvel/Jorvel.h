// The Jorvel Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Jorvel : public ModbusProduct<Jorvel>
    {
    public:
        static constexpr const char* mscProductType = "JORVEL";

        Jorvel* Clone() const override { return new Jorvel(*this); }
        ~Jorvel() override { CloseDeliveries(); }
    };
}
