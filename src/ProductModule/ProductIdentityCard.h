// The backend's per-product configuration: register groups, service and setting records.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "UtilitiesModule/BackendApi.h"

namespace ProductModule
{
    class OVEL_BACKEND_API ProductIdentityCard
    {
    public:
        ProductIdentityCard();

        // Return value: true when the card holds the table for that driver name; arGroups is then filled.
        bool GetGroupData(const std::string& arDriverName, ConfigurationModule::GroupsConfigMap& arGroups);
        // Return value: true when the card holds the record; the record is then filled.
        bool GetServiceData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            ConfigurationModule::sServiceConfigType& arService);
        bool GetSettingData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            ConfigurationModule::sSettingConfigType& arSetting);

        // Backend side: how the card is filled, and how often it was asked.
        void SetGroupData(const std::string& arDriverName, const ConfigurationModule::GroupsConfigMap& arGroups);
        void SetServiceData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            const ConfigurationModule::sServiceConfigType& arService);
        void SetSettingData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            const ConfigurationModule::sSettingConfigType& arSetting);
        int GetGroupDataCalls() const;

    private:
        using KeyType = std::tuple<std::string, int, std::uint16_t>;
        mutable std::mutex mMutex;
        std::map<std::string, ConfigurationModule::GroupsConfigMap> mGroups;
        std::map<KeyType, ConfigurationModule::sServiceConfigType> mServices;
        std::map<KeyType, ConfigurationModule::sSettingConfigType> mSettings;
        int mGroupDataCalls;
    };
}
