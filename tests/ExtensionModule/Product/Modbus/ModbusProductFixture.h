// Shared setting of the Modbus product tests: a scripted driver, an identity card, record
// builders and a look into a product's access layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ExtensionModule/Common/ModbusContainer.h"
#include "ExtensionModule/Product/FinalProduct.h"
#include "ProductModule/ProductIdentityCard.h"
#include "ProductModule/VirtualProduct.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "StandInObjects.h"
#include "VormModbusRtuInspector.h"

namespace ExtensionModule
{
    // A product class with its access layer in view.
    template <class TProduct> class InspectablePart : public TProduct
    {
    public:
        bool IsGroupingOn() { return VormModbusRtuInspector::GroupingActive(this->AccessLayer()); }
        ConfigurationModule::GroupsConfigMap Groups() { return VormModbusRtuInspector::GroupData(this->AccessLayer()); }
    };

    template <class TProduct> using Inspectable = FinalProduct<InspectablePart<TProduct>>;
} // namespace ExtensionModule

namespace ModbusProductTest
{
    using ConfigurationModule::eRequestType;
    using ExtensionModule::eModbusContainerRequestType;
    using TestSupport::ScriptedModbusDriver;

    // The fieldbus type under which the tests' identity cards keep records.
    inline const std::string gscFieldbusType = "MODBUS_RTU";

    // A configured U16 service of one register.
    inline ConfigurationModule::sServiceConfigType Service(std::uint16_t aAddress, std::int16_t aGroupId = 0)
    {
        ConfigurationModule::sServiceConfigType wService;
        wService.mConfigured = true;
        wService.mAccessConfigured = true;
        wService.mAddress = aAddress;
        wService.mLength = 1;
        wService.mFormatId = ConfigurationModule::VALUE_FORMAT_U16;
        wService.mGroupId = aGroupId;
        return wService;
    }

    // A configured U16 setting of one register.
    inline ConfigurationModule::sSettingConfigType Setting(std::uint16_t aAddress, std::int16_t aGroupId = 0)
    {
        ConfigurationModule::sSettingConfigType wSetting;
        wSetting.mConfigured = true;
        wSetting.mAddress = aAddress;
        wSetting.mLength = 1;
        wSetting.mFormatId = ConfigurationModule::VALUE_FORMAT_U16;
        wSetting.mGroupId = aGroupId;
        return wSetting;
    }

    // Group 1: registers 100 to 109.
    inline ConfigurationModule::GroupsConfigMap OneGroup()
    {
        ConfigurationModule::sGroupConfigType wGroup;
        wGroup.mId = 1;
        wGroup.mAddress = 100;
        wGroup.mLength = 10;
        return {{1, wGroup}};
    }

    inline std::string Parameter(const ScriptedModbusDriver::sCall& arCall, ExtensionModule::eModbusRequestParameterType aKind)
    {
        auto wIt = arCall.mParameters.find(aKind);
        return wIt == arCall.mParameters.end() ? std::string("<absent>") : wIt->second;
    }

    inline int CountCalls(const std::vector<ScriptedModbusDriver::sCall>& arCalls, eModbusContainerRequestType aType)
    {
        return static_cast<int>(std::count_if(arCalls.begin(), arCalls.end(), [aType](const ScriptedModbusDriver::sCall& arCall) {
            return arCall.mType == aType;
        }));
    }

    // The calls the driver saw from the aFirst-th on (1-based).
    inline std::vector<ScriptedModbusDriver::sCall> CallsFrom(const ScriptedModbusDriver& arDriver, int aFirst)
    {
        std::vector<ScriptedModbusDriver::sCall> wCalls = arDriver.Calls();
        wCalls.erase(wCalls.begin(), wCalls.begin() + std::min<std::size_t>(wCalls.size(), static_cast<std::size_t>(aFirst - 1)));
        return wCalls;
    }

    class ModbusProductFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { StandIn::Reset(); }
        void TearDown() override { StandIn::Reset(); }

        // Declared first, so that every product a test makes is gone before the driver.
        std::shared_ptr<ScriptedModbusDriver> mpDriver = std::make_shared<ScriptedModbusDriver>();
        std::shared_ptr<StandIn::ProductIdentityCard> mpCard = std::make_shared<StandIn::ProductIdentityCard>();
        const ConfigurationModule::DictionnaryType mCommSettings{{"address", "7"}};
    };
} // namespace ModbusProductTest
