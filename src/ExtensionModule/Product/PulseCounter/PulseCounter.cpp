// The pulse-counter product.
#include "ExtensionModule/Product/PulseCounter/PulseCounter.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        const LocalIoProductBase::sProductProfile scProfile = {
            typeid(PulseCounter*).name(),
            {eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1, eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2},
            true,
            LocalIoProductBase::REQUEST_ADDED_NOT_LOGGED,
            "Failed to initialize communication: Invalid driver provided.",
            "Failed to initialize communication: Local I/O type setting is missing in pulse counter virtual product configuration.",
            "Failed to initialize communication: Local I/O type setting is incompatible with pulse counter.",
            "Local I/O type setting is missing in pulse counter virtual product configuration.",
            "Local I/O type setting is incompatible with pulse counter.",
            "Request already exists.",
            "Connected fieldbus driver is not LOCALIO.",
            "Local I/O type is not set.",
            "Additional service is not set.",
            "No connected fieldbus driver.",
            "Request failed.",
            nullptr,
            "No request exists.",
            "Unknown service.",
            "Request not released by the driver: its container is left to the driver.",
            "Add request about setting is not available on PulseCounter",
            "Unknown container type.",
            "Unknown container.",
            "Invalid raw data format.",
        };
    }

    PulseCounter::PulseCounter()
        : LocalIoProductBase(scProfile),
          mCurrentCounter(std::numeric_limits<double>::quiet_NaN()),
          mOffset(std::numeric_limits<double>::quiet_NaN()),
          mUnitId(SystemReferentialModule::SYSTEM_UNIT_NONE)
    {
    }

    std::string PulseCounter::GetProductType()
    {
        return "PULSECOUNTER";
    }

    bool PulseCounter::SetInitialValue(int aChannelId, int aServiceId, double aValue, bool aIsAvailable)
    {
        mCurrentCounter = aValue;
        if (aIsAvailable)
        {
            // The backend holds the value in the system unit and with the offset applied: undo both.
            if (mUnitId != SystemReferentialModule::SYSTEM_UNIT_NONE)
            {
                mCurrentCounter = SystemReferentialModule::SystemUnitManagement::ConvertFromSystemUnit(mUnitId, mCurrentCounter);
            }
            if (!std::isnan(mOffset))
            {
                mCurrentCounter = mCurrentCounter - mOffset;
            }
        }
        if (CoreModule::SystemData* wpData = GetSystemDataOfType(aChannelId, static_cast<std::uint16_t>(aServiceId)))
        {
            wpData->NotifyInitialValueSet();
        }
        return true;
    }

    void PulseCounter::FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer)
    {
        // Without a start value a total means nothing: the reading is dropped.
        if (std::isnan(mCurrentCounter))
        {
            return;
        }
        LocalIoContainer* wpContainer = AcceptReading(apContainer);
        if (wpContainer == nullptr)
        {
            return;
        }
        CoreModule::RawData& wrRawData = wpContainer->GetTheContainerRawData();
        const CoreModule::RawData::UndecodedRawDataType wBytes = wrRawData.GetRawBytes();
        wrRawData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
        if (wBytes.size() != 4)
        {
            LogReadingError(Profile().mpInvalidRawData);
            return;
        }
        const std::int32_t wRawValue = DecodeSigned32(wBytes);
        const double wValue = static_cast<double>(wRawValue) * wrRawData.GetResolution();
        mCurrentCounter = mCurrentCounter + wValue;
        wrRawData.SetValue(mCurrentCounter);
        HandOver(wrRawData, "service " + std::to_string(wpContainer->GetServiceId()));
    }

    void PulseCounter::PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                      const ConfigurationModule::sServiceConfigType& arSettings, CoreModule::RawData& arRawData)
    {
        const std::uint16_t wPreviousUnit = mUnitId;
        arRawData.SetUnit(arSettings.mUnitId);
        arRawData.SetOffset(arSettings.mOffset);
        arRawData.SetResolution(arSettings.mResolution);
        mOffset = arSettings.mOffset;
        mUnitId = arSettings.mUnitId;
        if (std::isnan(mCurrentCounter))
        {
            if (CoreModule::SystemData* wpData = GetSystemDataOfType(aChannelId, aServiceId))
            {
                wpData->WaitInitialValue();
            }
        }
        else if (wPreviousUnit != SystemReferentialModule::SYSTEM_UNIT_NONE && wPreviousUnit != mUnitId)
        {
            // A total without a unit before has nothing to convert from.
            mCurrentCounter = SystemReferentialModule::SystemUnitManagement::ConvertUnit(wPreviousUnit, mUnitId, mCurrentCounter);
        }
    }
}
