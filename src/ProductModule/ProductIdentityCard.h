// The backend's per-product configuration: register groups, service and setting records.
#pragma once

#include <cstdint>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "UtilitiesModule/BackendApi.h"

namespace ProductModule
{
    // Holds no data a plug-in sees: every operation is the backend's, and only the backend
    // creates and destroys cards (as its own class built on this one).
    class OVEL_BACKEND_API ProductIdentityCard
    {
    public:
        ProductIdentityCard(const ProductIdentityCard&) = delete;
        ProductIdentityCard& operator=(const ProductIdentityCard&) = delete;

        // Return value: true when the card holds the table for that driver name; arGroups is then filled.
        bool GetGroupData(const std::string& arDriverName, ConfigurationModule::GroupsConfigMap& arGroups);
        // Return value: true when the card holds the record; the record is then filled.
        bool GetServiceData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            ConfigurationModule::sServiceConfigType& arService);
        bool GetSettingData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            ConfigurationModule::sSettingConfigType& arSetting);

    protected:
        ProductIdentityCard() = default;
        ~ProductIdentityCard() = default;
    };
} // namespace ProductModule
