// The analog-input product.
#include "ExtensionModule/Product/AnalogInput/AnalogInput.h"

#include <typeinfo>

namespace ExtensionModule
{
    namespace
    {
        LocalIoProductBase::sProductProfile MakeProfile()
        {
            LocalIoProductBase::sProductProfile wProfile;
            wProfile.mClassOrigin = typeid(AnalogInput*).name();
            wProfile.mAcceptedTypes[0] = eLocalIoType::LOCALIO_ANALOG_INPUT1;
            wProfile.mAcceptedTypes[1] = eLocalIoType::LOCALIO_ANALOG_INPUT2;
            wProfile.mRefusesUnconfiguredService = true;
            wProfile.mRequestAddedLog = LocalIoProductBase::REQUEST_ADDED_INFORMATION;
            LocalIoProductBase::sProductTexts& wrTexts = wProfile.mTexts;
            wrTexts = LocalIoProductBase::ExclaimedTexts();
            wrTexts.mpMissingType = "Local I/O type setting is missing in analog input virtual product configuration!";
            wrTexts.mpIncompatibleType = "Local I/O type setting is incompatible with analog input!";
            wrTexts.mpServiceNotConfigured = "Additional service is not set!";
            wrTexts.mpSettingNotAvailable = "Add request about setting is not available on AnalogInput";
            return wProfile;
        }

        const LocalIoProductBase::sProductProfile scProfile = MakeProfile();

        // Raw readings (thousandths of the input's unit) inside the measuring window, both bounds valid.
        const std::int32_t scLowestValidRaw = 3900;
        const std::int32_t scHighestValidRaw = 20100;
    } // namespace

    AnalogInput::AnalogInput() : LocalIoProductBase(scProfile) {}

    std::string AnalogInput::GetProductType()
    {
        return "ANALOGINPUT";
    }

    void AnalogInput::FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer)
    {
        LocalIoContainer* wpContainer = AcceptReading(apContainer);
        if (wpContainer == nullptr)
        {
            return;
        }
        CoreModule::RawData& wrRawData = wpContainer->GetTheContainerRawData();
        const CoreModule::RawData::UndecodedRawDataType wBytes = wrRawData.GetRawBytes();
        if (wBytes.size() != 4)
        {
            LogReadingError(Profile().mTexts.mpInvalidRawData);
            return;
        }
        const std::int32_t wRawValue = DecodeSigned32(wBytes);
        if (wRawValue >= scLowestValidRaw && wRawValue <= scHighestValidRaw)
        {
            wrRawData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
            wrRawData.SetValue(static_cast<double>(wRawValue) * wrRawData.GetResolution());
        }
        else
        {
            wrRawData.SetStatus(CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE);
            wrRawData.SetValue(0.0);
        }
        HandOver(wrRawData, "service " + std::to_string(wpContainer->GetServiceId()));
    }

    void AnalogInput::PrepareService(std::uint16_t, std::uint16_t, const ConfigurationModule::sServiceConfigType& arSettings,
                                     CoreModule::RawData& arRawData)
    {
        arRawData.SetUnit(arSettings.mUnitId);
        arRawData.SetOffset(arSettings.mOffset);
        // The driver delivers the reading in thousandths.
        arRawData.SetResolution(arSettings.mResolution / gscAnalogInputResolution);
    }
} // namespace ExtensionModule
