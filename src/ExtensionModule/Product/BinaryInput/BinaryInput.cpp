// The binary-input product.
#include "ExtensionModule/Product/BinaryInput/BinaryInput.h"

#include <typeinfo>

#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        LocalIoProductBase::sProductProfile MakeProfile()
        {
            LocalIoProductBase::sProductProfile wProfile;
            wProfile.mClassOrigin = typeid(BinaryInput*).name();
            wProfile.mAcceptedTypes[0] = eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1;
            wProfile.mAcceptedTypes[1] = eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2;
            wProfile.mRefusesUnconfiguredService = false;
            wProfile.mRequestAddedLog = LocalIoProductBase::REQUEST_ADDED_DEBUG;
            LocalIoProductBase::sProductTexts& wrTexts = wProfile.mTexts;
            wrTexts = LocalIoProductBase::ExclaimedTexts();
            wrTexts.mpMissingType = "Local I/O type setting is missing in binary input virtual product configuration!";
            wrTexts.mpIncompatibleType = "Local I/O type setting is incompatible with binary input!";
            wrTexts.mpSettingNotAvailable = "Add request about setting is not available on BinaryInput";
            return wProfile;
        }

        const LocalIoProductBase::sProductProfile scProfile = MakeProfile();
    } // namespace

    BinaryInput::BinaryInput() : LocalIoProductBase(scProfile) {}

    std::string BinaryInput::GetProductType()
    {
        return "BINARYINPUT";
    }

    void BinaryInput::FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer)
    {
        LocalIoContainer* wpContainer = AcceptReading(apContainer);
        if (wpContainer == nullptr)
        {
            return;
        }
        LogReadingDebug("Process container!");
        CoreModule::RawData& wrRawData = wpContainer->GetTheContainerRawData();
        const CoreModule::RawData::UndecodedRawDataType wBytes = wrRawData.GetRawBytes();
        wrRawData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
        if (wBytes.size() != 1)
        {
            LogReadingError(Profile().mTexts.mpInvalidRawData);
            return;
        }
        wrRawData.SetValue(wBytes[0] != 0 ? 1.0 : 0.0);
        HandOver(wrRawData, "status");
    }

    void BinaryInput::PrepareService(std::uint16_t, std::uint16_t, const ConfigurationModule::sServiceConfigType&,
                                     CoreModule::RawData& arRawData)
    {
        // A state has neither unit, offset nor scale.
        arRawData.SetUnit(SystemReferentialModule::SYSTEM_UNIT_NONE);
        arRawData.SetOffset(0.0);
        arRawData.SetResolution(1.0);
    }
} // namespace ExtensionModule
