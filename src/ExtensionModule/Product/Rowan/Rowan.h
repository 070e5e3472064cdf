// The Rowan Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Rowan : public ModbusProduct<Rowan>
    {
    public:
        static constexpr const char* mscProductType = "ROWAN";
    };
} // namespace ExtensionModule
