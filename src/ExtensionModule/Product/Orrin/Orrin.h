// The Orrin Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Orrin : public ModbusProduct<Orrin>
    {
    public:
        static constexpr const char* mscProductType = "ORRIN";
    };
} // namespace ExtensionModule
