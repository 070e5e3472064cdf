// The Dunlin Modbus RTU product: its device's clock is kept in step by broadcast.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"
#include "ExtensionModule/Product/ModbusProductBase/TimeSynchronisedModbusProductBase.h"

namespace ExtensionModule
{
    class Dunlin : public ModbusProduct<Dunlin, TimeSynchronisedModbusProductBase>
    {
    public:
        static constexpr const char* mscProductType = "DUNLIN";
    };
} // namespace ExtensionModule
