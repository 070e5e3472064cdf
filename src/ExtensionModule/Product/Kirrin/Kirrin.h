// The Kirrin Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Kirrin : public ModbusProduct<Kirrin>
    {
    public:
        static constexpr const char* mscProductType = "KIRRIN";
    };
} // namespace ExtensionModule
