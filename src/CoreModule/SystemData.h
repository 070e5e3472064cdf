// The backend's value object of one service or setting.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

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

    class OVEL_BACKEND_API SystemData
    {
    public:
        // One update as the backend received it.
        struct sUpdate
        {
            int mStatus;
            double mValue;
            std::string mText;
            bool mIsText;
            RawData::TimeStampType mTimeStamp;
        };

        SystemData(std::uint16_t aIdentifier, ConfigurationModule::eValueFormatType aFormat);
        SystemData(const SystemData&) = delete;
        SystemData& operator=(const SystemData&) = delete;

        std::uint16_t GetIdentifier() const { return mIdentifier; }
        ConfigurationModule::eValueFormatType GetFormat() const { return mFormat; }

        void WaitInitialValue();
        void NotifyInitialValueSet();
        void UpdateValue(int aStatus, double aValue, RawData::TimeStampType aTimeStamp);
        void UpdateStringValue(int aStatus, const std::string& arValue, RawData::TimeStampType aTimeStamp);

        // Backend side: what the data model holds.
        std::vector<sUpdate> GetUpdates() const;
        bool IsWaitingInitialValue() const;
        int GetInitialValueNotifications() const;

    private:
        std::uint16_t mIdentifier;
        ConfigurationModule::eValueFormatType mFormat;
        mutable std::mutex mMutex;
        bool mWaitingInitialValue;
        int mInitialValueNotifications;
        std::vector<sUpdate> mUpdates;
    };
}
