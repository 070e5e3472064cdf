// Fixture of the access-layer tests: the access-layer rig (scripted driver, recorded receivers, record builders) as a test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "AccessLayerRig.h"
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

    // Mangled name of ExtensionModule::VormModbusRtu*, with each name preceded by its length (15
    // and 13), then the separator. Renaming the class or namespace changes it.
    const std::string gcOrigin = "PN15ExtensionModule13VormModbusRtuE::";

    using TestSupport::sDelivery;
    using TestSupport::Service;
    using TestSupport::Setting;

    class AccessLayerTest : public ::testing::Test, public TestSupport::AccessLayerRig
    {
    protected:
        AccessLayerTest() : AccessLayerRig("Dunlin") {}

        // Runs after the rig is constructed and before each test body.
        void SetUp() override { StandIn::Reset(); }

        // Hides the rig's Connect, so the call inside must be qualified or it would recurse. A
        // failed assertion returns from this helper only; the test body goes on.
        void Connect(const std::string& arAddress = "1") { ASSERT_TRUE(AccessLayerRig::Connect(arAddress)); }
    };
} // namespace AccessTest
