// The Jorvel Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Jorvel : public ModbusProduct<Jorvel>
    {
    public:
        static constexpr const char* mscProductType = "JORVEL";
    };
} // namespace ExtensionModule
