// The temperature-sensor product.
#include "ExtensionModule/Product/TemperatureSensor/TemperatureSensor.h"

#include <typeinfo>

#include "ExtensionModule/Common/LocalIoContainer.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        const LocalIoProductBase::sProductProfile scProfile = {
            typeid(TemperatureSensor*).name(),
            {eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL, eLocalIoType::LOCALIO_TEMPERATURE_PT100},
            false,
            LocalIoProductBase::REQUEST_ADDED_INFORMATION,
            "Failed to initialize communication: Invalid driver provided!",
            "Failed to initialize communication: Local I/O type setting is missing in temperature sensor virtual product configuration!",
            "Failed to initialize communication: Local I/O type setting is incompatible with temperature sensor!",
            "Local I/O type setting is missing in temperature sensor virtual product configuration!",
            "Local I/O type setting is incompatible with temperature sensor!",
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
            "Add request about setting is not available on TemperatureSensor",
            "Unknown container type!",
            "Unknown container!",
            "Invalid raw data format!",
        };
    }

    TemperatureSensor::TemperatureSensor() : LocalIoProductBase(scProfile)
    {
    }

    std::string TemperatureSensor::GetProductType()
    {
        return "TEMPERATURESENSOR";
    }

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
        if (wBytes.size() != 4)
        {
            LogReadingError(Profile().mpInvalidRawData);
            return;
        }
        wrRawData.SetValue(static_cast<double>(DecodeSigned32(wBytes)) * wrRawData.GetResolution());
        HandOver(wrRawData, "temperature");
    }

    void TemperatureSensor::PrepareService(std::uint16_t, std::uint16_t, const ConfigurationModule::sServiceConfigType& arSettings,
                                           CoreModule::RawData& arRawData)
    {
        // The driver delivers degrees Celsius in hundredths, whatever unit and resolution the service names.
        arRawData.SetUnit(SystemReferentialModule::SYSTEM_UNIT_TEMPERATURE);
        arRawData.SetOffset(arSettings.mOffset);
        arRawData.SetResolution(1.0 / gscTemperaturInputResolution);
    }
}
