// One scenario over the whole access layer of one product, run clean and then once with each driver call refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccessLayerHarness.h"

namespace
{
    using namespace Hardening;
    using Inspector = ExtensionModule::VormModbusRtuInspector;

    sOperation Add(eOperationKind aKind, std::uint8_t aKey, std::uint8_t aGroup)
    {
        return {aKind, aKey, aGroup, 0, true, {}};
    }
    sOperation Op(eOperationKind aKind, std::uint8_t aKey = 0)
    {
        return {aKind, aKey, 0, 0, true, {}};
    }

    // Keys 0 and 1 are singles without group; key 2 (a setting) and keys 3 to 8 (services) share group 1,
    // which folds at its fourth request. Removing keys 2 to 5 leaves three and dissolves the group.
    const std::size_t gcFoldedAfter = 9;
    const std::size_t gcDissolvedAfter = 15;

    std::vector<sOperation> Scenario()
    {
        std::vector<sOperation> wOperations = {Add(OP_ADD_SERVICE, 0, 0), Add(OP_ADD_SERVICE, 1, 0), Add(OP_ADD_SETTING, 2, 1)};
        for (std::uint8_t wKey = 3; wKey <= 8; ++wKey)
        {
            wOperations.push_back(Add(OP_ADD_SERVICE, wKey, 1));
        }
        wOperations.push_back(Op(OP_ANSWER_ALL));
        wOperations.push_back(Op(OP_UPDATE, 1)); // address "2"
        // Removal picks the n-th held key: with keys 0..8 held, choice 2 is key 2, then key 3, and so on.
        for (int wRemoval = 0; wRemoval < 4; ++wRemoval)
        {
            wOperations.push_back(Op(OP_REMOVE, 2));
        }
        wOperations.push_back(Op(OP_ANSWER_ALL));
        return wOperations;
    }

    TEST(AccessLayerFaultMatrix, CleanRunFoldsDissolvesAndDeliversToEveryHeldRequest)
    {
        const std::vector<sOperation> wScenario = Scenario();
        AccessLayerHarness wHarness;
        for (std::size_t wStep = 0; wStep < wScenario.size(); ++wStep)
        {
            ASSERT_EQ(wHarness.Apply(wScenario[wStep]), "") << "step " << wStep + 1 << ": " << Describe(wScenario[wStep]);
            std::uint16_t wGroupRequest = 0;
            if (wStep + 1 == gcFoldedAfter)
            {
                EXPECT_TRUE(Inspector::GroupRequest(wHarness.Access(), 1, wGroupRequest));
                EXPECT_EQ(Inspector::Members(wHarness.Access(), 1).size(), 7U);
                EXPECT_EQ(Inspector::Count(wHarness.Access(), 1), 7U);
                EXPECT_EQ(Inspector::Filed(wHarness.Access()).size(), 3U); // two singles and the block read
            }
            if (wStep + 1 == gcDissolvedAfter)
            {
                EXPECT_FALSE(Inspector::GroupRequest(wHarness.Access(), 1, wGroupRequest));
                EXPECT_TRUE(Inspector::Members(wHarness.Access(), 1).empty());
                EXPECT_EQ(Inspector::SingleList(wHarness.Access(), 1).size(), 3U);
                EXPECT_EQ(Inspector::Count(wHarness.Access(), 1), 3U);
            }
        }
        // Keys 2 to 5 were answered once before their removal, the others once more after the dissolve.
        const std::map<unsigned, int> wExpected = {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}};
        EXPECT_EQ(wHarness.DeliveryCounts(), wExpected);
        EXPECT_EQ(wHarness.Finish(), "");
        EXPECT_GT(wHarness.DriverCalls(), 20);
    }

    TEST(AccessLayerFaultMatrix, EachRefusedDriverCallLeavesTheBookkeepingSound)
    {
        const std::vector<sOperation> wScenario = Scenario();
        int wCalls = 0;
        {
            AccessLayerHarness wHarness;
            for (const sOperation& wOperation : wScenario)
            {
                ASSERT_EQ(wHarness.Apply(wOperation), "");
            }
            ASSERT_EQ(wHarness.Finish(), "");
            wCalls = wHarness.DriverCalls();
        }
        ASSERT_GT(wCalls, 0);
        RecordProperty("DriverCalls", wCalls);
        for (int wRefused = 1; wRefused <= wCalls; ++wRefused)
        {
            AccessLayerHarness wHarness(wRefused);
            std::string wFaults;
            for (std::size_t wStep = 0; wStep < wScenario.size() && wFaults.empty(); ++wStep)
            {
                wFaults = wHarness.Apply(wScenario[wStep]);
                if (!wFaults.empty())
                {
                    wFaults = "step " + std::to_string(wStep + 1) + " (" + Describe(wScenario[wStep]) + "):\n" + wFaults;
                }
            }
            if (wFaults.empty())
            {
                wFaults = wHarness.Finish();
            }
            EXPECT_EQ(wFaults, "") << "driver call " << wRefused << " of " << wCalls << " refused";
        }
    }
} // namespace
