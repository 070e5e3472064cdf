// The service and setting records the access-layer tests and the benchmark add.
#pragma once

#include <cstdint>

#include "ConfigurationModule/ConfigurationTypes.h"

namespace TestSupport
{
    // A cyclic read of aLength registers from aAddress, priority 1.
    inline ConfigurationModule::sServiceConfigType Service(std::uint16_t aAddress, std::uint16_t aLength,
                                                           ConfigurationModule::eValueFormatType aFormat,
                                                           std::int16_t aGroupId = 0)
    {
        // Fields not assigned below keep whatever the type's own initialisation gives them, so a
        // test that depends on another field has to set it on the returned record.
        ConfigurationModule::sServiceConfigType wService;
        wService.mConfigured = true;
        wService.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD;
        wService.mAccessConfigured = true;
        wService.mAddress = aAddress;
        wService.mLength = aLength;
        wService.mFormatId = aFormat;
        // The same priority goes into each service record, so several of them never differ in it;
        // a test about priorities changes the returned copy.
        wService.mPriority = 1;
        wService.mGroupId = aGroupId;
        return wService;
    }

    // A setting record filled like Service, but without a request type, an access flag or a
    // priority. It is returned by value, so a test may alter its copy freely.
    inline ConfigurationModule::sSettingConfigType Setting(std::uint16_t aAddress, std::uint16_t aLength,
                                                           ConfigurationModule::eValueFormatType aFormat,
                                                           std::int16_t aGroupId = 0)
    {
        ConfigurationModule::sSettingConfigType wSetting;
        wSetting.mConfigured = true;
        wSetting.mAddress = aAddress;
        wSetting.mLength = aLength;
        wSetting.mFormatId = aFormat;
        wSetting.mGroupId = aGroupId;
        return wSetting;
    }
} // namespace TestSupport
