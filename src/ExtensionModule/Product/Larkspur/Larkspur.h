// The Larkspur Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Larkspur : public ModbusProduct<Larkspur>
    {
    public:
        static constexpr const char* mscProductType = "LARKSPUR";
    };
} // namespace ExtensionModule
