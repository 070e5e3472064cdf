// The Wicken Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Wicken : public ModbusProduct<Wicken>
    {
    public:
        static constexpr const char* mscProductType = "WICKEN";
    };
} // namespace ExtensionModule
