// The binary-input product.
#include "ExtensionModule/Product/BinaryInput/BinaryInput.h"

#include <typeinfo>

#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        const LocalIoProductBase::sProductProfile scProfile = {
            typeid(BinaryInput*).name(),
            {eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2},
            false,
            LocalIoProductBase::REQUEST_ADDED_DEBUG,
            "Failed to initialize communication: Invalid driver provided!",
            "Failed to initialize communication: Local I/O type setting is missing in binary input virtual product configuration!",
            "Failed to initialize communication: Local I/O type setting is incompatible with binary input!",
            "Local I/O type setting is missing in binary input virtual product configuration!",
            "Local I/O type setting is incompatible with binary input!",
            "Request already exists!",
            "Connected fieldbus driver is not LOCALIO!",
            "Local I/O type is not set!",
            nullptr,
            "No connected fieldbus driver!",
            "Request failed!",
            "Request added!",
            "No request exists!",
            "Unknown service!",
            "Request not released by the driver: its container is left to the driver!",
            "Add request about setting is not available on BinaryInput",
            "Unknown container type!",
            "Unknown container!",
            "Invalid raw data format!",
        };
    }

    BinaryInput::BinaryInput() : LocalIoProductBase(scProfile)
    {
    }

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
            LogReadingError(Profile().mpInvalidRawData);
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
}
