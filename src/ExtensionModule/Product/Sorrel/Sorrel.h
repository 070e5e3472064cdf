// The Sorrel Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Sorrel : public ModbusProduct<Sorrel>
    {
    public:
        static constexpr const char* mscProductType = "SORREL";
    };
} // namespace ExtensionModule
