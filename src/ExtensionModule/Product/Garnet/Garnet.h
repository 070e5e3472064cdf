// The Garnet Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Garnet : public ModbusProduct<Garnet>
    {
    public:
        static constexpr const char* mscProductType = "GARNET";
    };
} // namespace ExtensionModule
