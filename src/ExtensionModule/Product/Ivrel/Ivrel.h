// The Ivrel Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Ivrel : public ModbusProduct<Ivrel>
    {
    public:
        static constexpr const char* mscProductType = "IVREL";
    };
} // namespace ExtensionModule
