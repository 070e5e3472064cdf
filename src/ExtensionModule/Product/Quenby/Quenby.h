// The Quenby Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Quenby : public ModbusProduct<Quenby>
    {
    public:
        static constexpr const char* mscProductType = "QUENBY";
    };
} // namespace ExtensionModule
