// The temperature-sensor product.
#include "ExtensionModule/Product/TemperatureSensor/TemperatureSensor.h"

#include <typeinfo>

#include "ExtensionModule/Common/LocalIoContainer.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        // Starts from the shared exclaimed texts and replaces the three that name this product.
        // Unlike the pulse counter, it logs added requests at information level and does not
        // refuse an unconfigured service.
        LocalIoProductBase::sProductProfile MakeProfile()
        {
            LocalIoProductBase::sProductProfile wProfile;
            wProfile.mClassOrigin = typeid(TemperatureSensor*).name();
            wProfile.mAcceptedTypes[0] = eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL;
            wProfile.mAcceptedTypes[1] = eLocalIoType::LOCALIO_TEMPERATURE_PT100;
            wProfile.mRefusesUnconfiguredService = false;
            wProfile.mRequestAddedLog = LocalIoProductBase::REQUEST_ADDED_INFORMATION;
            LocalIoProductBase::sProductTexts& wrTexts = wProfile.mTexts;
            // Assigns the whole set of texts, so it must come before the individual ones; placed
            // after them, it would overwrite them.
            wrTexts = LocalIoProductBase::ExclaimedTexts();
            wrTexts.mpMissingType = "Local I/O type setting is missing in temperature sensor virtual product configuration!";
            wrTexts.mpIncompatibleType = "Local I/O type setting is incompatible with temperature sensor!";
            wrTexts.mpSettingNotAvailable = "Add request about setting is not available on TemperatureSensor";
            return wProfile;
        }

        // Initialised at load time, before a constructor can use it.
        const LocalIoProductBase::sProductProfile scProfile = MakeProfile();
    } // namespace

    TemperatureSensor::TemperatureSensor() : LocalIoProductBase(scProfile) {}

    std::string TemperatureSensor::GetProductType()
    {
        return "TEMPERATURESENSOR";
    }

    // Each reading stands alone: the value is computed from this container only, with no state
    // kept between calls.
    void TemperatureSensor::FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer)
    {
        LocalIoContainer* wpContainer = AcceptReading(apContainer);
        if (wpContainer == nullptr)
        {
            return;
        }
        CoreModule::RawData& wrRawData = wpContainer->GetTheContainerRawData();
        const CoreModule::RawData::UndecodedRawDataType wBytes = wrRawData.GetRawBytes();
        wrRawData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
        // A reading that is not four bytes long is logged and not handed over.
        if (wBytes.size() != 4)
        {
            LogReadingError(Profile().mTexts.mpInvalidRawData);
            return;
        }
        // With a resolution of 1/100, a raw 2150 becomes 21.5 degrees and a raw -525 becomes
        // -5.25.
        wrRawData.SetValue(static_cast<double>(DecodeSigned32(wBytes)) * wrRawData.GetResolution());
        HandOver(wrRawData, "temperature");
    }

    // Only the offset is taken from the service settings; channel and service identifiers are not
    // needed, hence unnamed.
    void TemperatureSensor::PrepareService(std::uint16_t, std::uint16_t,
                                           const ConfigurationModule::sServiceConfigType& arSettings,
                                           CoreModule::RawData& arRawData)
    {
        // The driver delivers degrees Celsius in hundredths, whatever unit and resolution the service names.
        arRawData.SetUnit(SystemReferentialModule::SYSTEM_UNIT_TEMPERATURE);
        arRawData.SetOffset(arSettings.mOffset);
        // The literal 1.0 forces a floating-point division; with integers the result would be cut
        // to 0. FieldbusDedicatedCallback multiplies by this factor.
        arRawData.SetResolution(1.0 / gscTemperaturInputResolution);
    }
} // namespace ExtensionModule
