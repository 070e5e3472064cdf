// The backend's value object of one service or setting.
#pragma once

#include <cstdint>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "UtilitiesModule/BackendApi.h"

namespace CoreModule
{
    // Which kind of backend datum a response updates.
    enum eSystemDataType
    {
        None = 0,
        ServiceType = 1,
        SettingType = 2
    };

    // Only the backend creates and destroys system data (as its own class built on this one).
    // The inline getters assume that this class's part of every system datum is mIdentifier
    // followed by mFormat.
    class OVEL_BACKEND_API SystemData
    {
    public:
        SystemData(const SystemData&) = delete;
        SystemData& operator=(const SystemData&) = delete;

        std::uint16_t GetIdentifier() const { return mIdentifier; }
        ConfigurationModule::eValueFormatType GetFormat() const { return mFormat; }

        void WaitInitialValue();
        void NotifyInitialValueSet();
        void UpdateValue(int aStatus, double aValue, RawData::TimeStampType aTimeStamp);
        void UpdateStringValue(int aStatus, const std::string& arValue, RawData::TimeStampType aTimeStamp);

    protected:
        SystemData(std::uint16_t aIdentifier, ConfigurationModule::eValueFormatType aFormat);
        ~SystemData() = default;

    private:
        std::uint16_t mIdentifier;
        ConfigurationModule::eValueFormatType mFormat;
    };
} // namespace CoreModule
