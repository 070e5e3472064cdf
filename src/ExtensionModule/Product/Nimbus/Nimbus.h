// The Nimbus Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Nimbus : public ModbusProduct<Nimbus>
    {
    public:
        static constexpr const char* mscProductType = "NIMBUS";
    };
} // namespace ExtensionModule
