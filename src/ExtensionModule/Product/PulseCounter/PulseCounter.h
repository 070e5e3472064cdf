// The pulse-counter product: a running total of the pulses of one pulse-counting digital input.
#pragma once

#include <cstdint>

#include "ExtensionModule/Product/LocalIoProductBase/LocalIoProductBase.h"

namespace ExtensionModule
{
    class PulseCounter : public LocalIoProductBase
    {
    public:
        PulseCounter();
        PulseCounter(const PulseCounter& arOther) = default;
        ~PulseCounter() override = default;

        std::string GetProductType() override;
        bool SetInitialValue(int aChannelId, int aServiceId, double aValue, bool aIsAvailable) override;
        void FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer) override;

    private:
        void PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                            const ConfigurationModule::sServiceConfigType& arSettings, CoreModule::RawData& arRawData) override;

        // The total in the service's own unit and without its offset; NaN until the backend gave a start value.
        double mCurrentCounter;
        // Offset and unit of the service as last stamped, to take a start value out of the backend's terms.
        double mOffset;
        std::uint16_t mUnitId;
    };
} // namespace ExtensionModule
