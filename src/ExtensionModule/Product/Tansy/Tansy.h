// The Tansy Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Tansy : public ModbusProduct<Tansy>
    {
    public:
        static constexpr const char* mscProductType = "TANSY";
    };
} // namespace ExtensionModule
