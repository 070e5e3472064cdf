// A Modbus RTU product with broadcast time synchronisation.
#include "ExtensionModule/Product/ModbusProductBase/TimeSynchronisedModbusProductBase.h"

namespace ExtensionModule
{
    TimeSynchronisedModbusProductBase::~TimeSynchronisedModbusProductBase()
    {
        // Failures are logged by the access layer; there is nothing more to do about them here.
        (void)AccessLayer().RemoveTimeSynchroRequest();
    }

    void TimeSynchronisedModbusProductBase::AfterGroupData()
    {
        (void)AccessLayer().AddTimeSynchroRequest();
    }
} // namespace ExtensionModule
