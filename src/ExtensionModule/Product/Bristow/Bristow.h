// The Bristow Modbus RTU product; four of its settings are delivered as on/off.
#pragma once

#include "CoreModule/RawData.h"
#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Bristow : public ModbusProduct<Bristow>
    {
    public:
        static constexpr const char* mscProductType = "BRISTOW";

    private:
        bool UpdateSettingFromRawData(CoreModule::RawData& aData) override;
    };
} // namespace ExtensionModule
