// The Hollin Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Hollin : public ModbusProduct<Hollin>
    {
    public:
        static constexpr const char* mscProductType = "HOLLIN";
    };
} // namespace ExtensionModule
