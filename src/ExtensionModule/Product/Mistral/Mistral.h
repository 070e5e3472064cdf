// The Mistral Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Mistral : public ModbusProduct<Mistral>
    {
    public:
        static constexpr const char* mscProductType = "Mistral";
    };
} // namespace ExtensionModule
