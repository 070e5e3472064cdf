// The Larkspur Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Larkspur : public ModbusProduct<Larkspur>
    {
    public:
        static constexpr const char* mscProductType = "LARKSPUR";

        Larkspur* Clone() const override { return new Larkspur(*this); }
        ~Larkspur() override { CloseDeliveries(); }
    };
}
