// A Modbus RTU product that keeps its device's clock in step: a broadcast time synchronisation
// once the register groups are set, withdrawn when the product goes.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProductBase.h"

namespace ExtensionModule
{
    class TimeSynchronisedModbusProductBase : public ModbusProductBase
    {
    public:
        // Withdraws the broadcast first, whether or not one was sent: the access layer keeps no record of it.
        ~TimeSynchronisedModbusProductBase() override;

    protected:
        using ModbusProductBase::ModbusProductBase;

    private:
        void AfterGroupData() override;
    };
} // namespace ExtensionModule
