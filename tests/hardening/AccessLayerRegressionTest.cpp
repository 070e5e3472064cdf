// Regressions of what the random sequences and the sequence fuzz target found in the access layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccessLayerHarness.h"

namespace
{
    using namespace Hardening;
    using Inspector = ExtensionModule::VormModbusRtuInspector;

    // A single request whose withdrawal the driver refused while re-addressing stays at the old address;
    // folded into its group it must take the current one, or the dissolve sends it to the old device.
    TEST(AccessLayerRegression, SingleLeftAtAnOldAddressTakesTheCurrentOneWhenFolded)
    {
        AccessLayerHarness wHarness;
        const std::vector<sOperation> wSetUp = {
            {OP_ADD_SERVICE, 0, 1, 0, true, {}}, {OP_ADD_SERVICE, 1, 1, 0, true, {}},
            {OP_ADD_SERVICE, 2, 1, 0, true, {}}, {OP_UPDATE, 1, 0, 0, true, {}}, // address "2"
            {OP_REFUSE_NEXT, 0, 0, 0, true, {}}, {OP_UPDATE, 0, 0, 0, true, {}}, // address "1": the first withdrawal is refused
        };
        for (const sOperation& wOperation : wSetUp)
        {
            ASSERT_EQ(wHarness.Apply(wOperation), "") << Describe(wOperation);
        }
        int wStaleSingles = 0;
        for (const auto& wEntry : Inspector::Filed(wHarness.Access()))
        {
            std::string wAddress;
            wEntry.second->GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
            wStaleSingles += wAddress == "2" ? 1 : 0;
        }
        ASSERT_EQ(wStaleSingles, 1);

        EXPECT_EQ(wHarness.Apply({OP_ADD_SERVICE, 3, 1, 0, true, {}}), ""); // the fourth folds the group
        const auto wMembers = Inspector::Members(wHarness.Access(), 1);
        ASSERT_EQ(wMembers.size(), 4U);
        for (ExtensionModule::ModbusContainer* wpMember : wMembers)
        {
            std::string wAddress;
            wpMember->GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
            EXPECT_EQ(wAddress, "1");
        }

        const int wCallsBefore = wHarness.Driver().CallCount();
        EXPECT_EQ(wHarness.Apply({OP_REMOVE, 3, 0, 0, true, {}}), ""); // down to three: dissolved
        int wReads = 0;
        for (const auto& wCall : wHarness.Driver().Calls())
        {
            if (wCall.mNumber > wCallsBefore && wCall.mType != ExtensionModule::MODBUS_REQ_REMOVE)
            {
                ++wReads;
                EXPECT_EQ(wCall.mParameters.at(ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS), "1");
            }
        }
        EXPECT_EQ(wReads, 3);
        EXPECT_EQ(wHarness.Finish(), "");
    }
} // namespace
