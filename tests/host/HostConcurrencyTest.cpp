// Removing requests and destroying a Modbus product while the polling thread answers them.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "HostFixture.h"

namespace
{
    using TestHost::HostFixture;

    using HostConcurrencyTest = HostFixture;

    TEST_F(HostConcurrencyTest, RemovingEveryRequestWhilePollingStopsItsValues)
    {
        Host::sHostConfig wConfig = LoadExample("bristow-simulated.json");
        wConfig.mLine.mCyclePeriodMs = 1; // keep the polling thread busy
        ASSERT_EQ(Open(wConfig), Host::EXIT_OK) << mError;
        mpSession->Start();
        ASSERT_TRUE(mpSession->WaitForCycles(2, std::chrono::seconds(10)));
        // Group members first, so that the group is dissolved into single reads while polled.
        std::vector<std::pair<Host::sValueEntry, std::uint64_t>> wRemoved;
        for (const auto& wEntry : mpSession->Config().mValues)
        {
            if (wEntry.mIsSetting)
            {
                continue;
            }
            EXPECT_TRUE(mpSession->RemoveRequest(wEntry)) << "service " << wEntry.mId;
            wRemoved.push_back({wEntry, mpSession->Driver()->CompletedCycles()});
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
        const std::uint64_t wAfter = mpSession->Driver()->CompletedCycles();
        ASSERT_TRUE(mpSession->WaitForCycles(wAfter + 3, std::chrono::seconds(10)));
        for (const auto& wRemoval : wRemoved)
        {
            for (const auto& wValue : ValuesOf(false, wRemoval.first.mId))
            {
                // Answered at the latest in the cycle that ran while it was removed.
                EXPECT_LE(wValue.mCycle, wRemoval.second + 1) << "service " << wRemoval.first.mId;
            }
        }
        // The two settings stay live; the services are gone.
        EXPECT_EQ(mpSession->Driver()->GetActiveRequestNumber(), 2);
        mpSession->DestroyProduct();
        EXPECT_EQ(mpSession->Driver()->GetActiveRequestNumber(), 0);
    }

    TEST_F(HostConcurrencyTest, DestroyingTheProductWhilePollingWithdrawsEverythingAndNothingFollows)
    {
        for (int wRound = 0; wRound < 5; ++wRound)
        {
            Host::sHostConfig wConfig = LoadExample("bristow-simulated.json");
            wConfig.mLine.mCyclePeriodMs = 1;
            ASSERT_EQ(Open(wConfig), Host::EXIT_OK) << mError;
            mpSession->Start();
            ASSERT_TRUE(mpSession->WaitForCycles(1, std::chrono::seconds(10)));
            std::this_thread::sleep_for(std::chrono::microseconds(300 * wRound));
            mpSession->DestroyProduct(); // while a cycle runs
            EXPECT_EQ(mpSession->Driver()->GetActiveRequestNumber(), 0);
            const size_t wCount = Values().size();
            const std::uint64_t wCycle = mpSession->Driver()->CompletedCycles();
            ASSERT_TRUE(mpSession->WaitForCycles(wCycle + 3, std::chrono::seconds(10)));
            EXPECT_EQ(Values().size(), wCount) << "round " << wRound;
            mpSession.reset();
        }
    }
} // namespace
