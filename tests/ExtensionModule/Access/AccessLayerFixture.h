// Fixture of the access-layer tests: one access layer on the scripted driver, recorded receivers, record builders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ExtensionModule/Access/VormModbusRtu.h"
#include "LogMatchers.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "VormModbusRtuInspector.h"

namespace AccessTest
{
    using namespace ExtensionModule;
    using ConfigurationModule::sServiceConfigType;
    using ConfigurationModule::sSettingConfigType;
    using Inspector = ExtensionModule::VormModbusRtuInspector;
    using ErrorType = eFieldbusErrorType;
    using Params = ModbusContainer::RequestParameterMapType;

    const std::string gcOrigin = "PN15ExtensionModule13VormModbusRtuE::";

    // One delivery to a receiver, copied at the moment of the call.
    struct sDelivery
    {
        CoreModule::eSystemDataType mType;
        CoreModule::RawData mData;
    };

    inline sServiceConfigType Service(std::uint16_t aAddress, std::uint16_t aLength,
                                      ConfigurationModule::eValueFormatType aFormat, std::int16_t aGroupId = 0)
    {
        sServiceConfigType wService;
        wService.mConfigured = true;
        wService.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD;
        wService.mAccessConfigured = true;
        wService.mAddress = aAddress;
        wService.mLength = aLength;
        wService.mFormatId = aFormat;
        wService.mPriority = 1;
        wService.mGroupId = aGroupId;
        return wService;
    }

    inline sSettingConfigType Setting(std::uint16_t aAddress, std::uint16_t aLength,
                                      ConfigurationModule::eValueFormatType aFormat, std::int16_t aGroupId = 0)
    {
        sSettingConfigType wSetting;
        wSetting.mConfigured = true;
        wSetting.mAddress = aAddress;
        wSetting.mLength = aLength;
        wSetting.mFormatId = aFormat;
        wSetting.mGroupId = aGroupId;
        return wSetting;
    }

    class AccessLayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { StandIn::Reset(); }

        void Connect(const std::string& arAddress = "1")
        {
            ASSERT_TRUE(mpAccess->Initialize(mpDriver, {{"address", arAddress}}));
        }

        std::vector<sDelivery> Deliveries()
        {
            std::lock_guard<std::mutex> wLock(mDeliveryMutex);
            return mDeliveries;
        }

        void ClearDeliveries()
        {
            std::lock_guard<std::mutex> wLock(mDeliveryMutex);
            mDeliveries.clear();
        }

        // The identifier under which the driver serves the request of that channel and identifier; 0 when none.
        std::uint64_t LiveIdOf(std::uint16_t aChannel, std::uint16_t aId)
        {
            for (const auto& wEntry : mpDriver->LiveRequests())
            {
                CoreModule::RawData& wrData = wEntry.second->GetTheContainerRawData();
                if (wrData.GetChannel() == aChannel && wrData.GetIdentifier() == aId)
                {
                    return wEntry.first;
                }
            }
            return 0;
        }

        std::string Consistency() { return Inspector::CheckConsistency(*mpAccess, *mpDriver); }

        void Record(CoreModule::eSystemDataType aType, CoreModule::RawData& arData)
        {
            std::function<void(CoreModule::RawData&)> wOnDelivery;
            {
                std::lock_guard<std::mutex> wLock(mDeliveryMutex);
                mDeliveries.push_back({aType, arData});
                wOnDelivery = mOnDelivery;
            }
            if (wOnDelivery)
            {
                wOnDelivery(arData);
            }
        }

        // What the receivers do after recording a delivery (remove, add, throw); set before the answers.
        std::function<void(CoreModule::RawData&)> mOnDelivery;

        std::shared_ptr<TestSupport::ScriptedModbusDriver> mpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
        std::mutex mDeliveryMutex;
        std::vector<sDelivery> mDeliveries;
        // Declared after the driver, so that it is torn down while the driver still lives.
        std::unique_ptr<VormModbusRtu> mpAccess = std::make_unique<VormModbusRtu>(
            "Dunlin", [this](CoreModule::RawData& arData) { Record(CoreModule::ServiceType, arData); },
            [this](CoreModule::RawData& arData) { Record(CoreModule::SettingType, arData); });
    };
}
