// The Corbel Modbus RTU product: its device's clock is kept in step by broadcast.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"
#include "ExtensionModule/Product/ModbusProductBase/TimeSynchronisedModbusProductBase.h"

namespace ExtensionModule
{
    class Corbel : public ModbusProduct<Corbel, TimeSynchronisedModbusProductBase>
    {
    public:
        static constexpr const char* mscProductType = "CORBEL";
    };
} // namespace ExtensionModule
