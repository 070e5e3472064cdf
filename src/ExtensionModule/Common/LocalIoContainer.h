// The local-I/O request container: one subscription of one product service to one local input.
#pragma once

#include <cstdint>

#include "CoreModule/RawData.h"
#include "ExtensionModule/IContainer.h"
#include "ExtensionModule/ILocalIoDriver.h"

namespace ExtensionModule
{
    // Factor from an analog reading to its raw integer (thousandths).
    const double gscAnalogInputResolution = 1000.0;
    // Factor from a temperature reading to its raw integer (hundredths).
    const double gscTemperaturInputResolution = 100.0;

    class LocalIoContainer : public IContainer
    {
    public:
        LocalIoContainer(bool aSubscribe, eLocalIoType aLocalIoType, std::uint16_t aServiceId,
                         IContainer::ResultProcessingCallback aCallback);
        ~LocalIoContainer() override;

        void ResultCallback() override;

        void SetSubscription(bool aSubscribe);
        bool IsSubscription() const;
        eLocalIoType GetType() const;
        std::uint16_t GetServiceId() const;
        CoreModule::RawData& GetTheContainerRawData();

    private:
        void FlushMe() override;

        bool mSubscribe;
        eLocalIoType mLocalIoType;
        std::uint16_t mServiceId;
        IContainer::ResultProcessingCallback mResultCallback;
        CoreModule::RawData mRawDataFromFieldbus;
    };
} // namespace ExtensionModule
