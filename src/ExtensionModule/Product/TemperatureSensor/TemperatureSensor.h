// The temperature-sensor product: the temperature of the internal sensor or of the PT100 input.
#pragma once

#include <cstdint>

#include "ExtensionModule/Product/LocalIoProductBase/LocalIoProductBase.h"

namespace ExtensionModule
{
    class TemperatureSensor : public LocalIoProductBase
    {
    public:
        TemperatureSensor();
        TemperatureSensor(const TemperatureSensor& arOther) = default;
        ~TemperatureSensor() override = default;

        std::string GetProductType() override;
        void FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer) override;

    private:
        void PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                            const ConfigurationModule::sServiceConfigType& arSettings, CoreModule::RawData& arRawData) override;
    };
} // namespace ExtensionModule
