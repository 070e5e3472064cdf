// The analog-input product: the value of one analog input, valid inside its measuring window.
#pragma once

#include <cstdint>

#include "ExtensionModule/Product/LocalIoProductBase/LocalIoProductBase.h"

namespace ExtensionModule
{
    class AnalogInput : public LocalIoProductBase
    {
    public:
        AnalogInput();
        AnalogInput(const AnalogInput& arOther) = default;
        ~AnalogInput() override = default;

        std::string GetProductType() override;
        void FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer) override;

    private:
        void PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                            const ConfigurationModule::sServiceConfigType& arSettings, CoreModule::RawData& arRawData) override;
    };
} // namespace ExtensionModule
