// Access layer under load: a driver thread answers single and group requests while the test thread adds,
// removes, re-addresses, has calls refused and finally destroys the access layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Bounded.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "VormModbusRtuInspector.h"

namespace AccessTest
{
    using namespace ExtensionModule;
    using Inspector = ExtensionModule::VormModbusRtuInspector;

    // Services 1..24 on channel 1: group 5 (odd identifiers) and group 6 (even ones), registers 100 to 109;
    // every fourth identifier is sent without group.
    std::uint16_t AddressOf(std::uint16_t aId)
    {
        return static_cast<std::uint16_t>(100 + aId % 10);
    }
    std::int16_t GroupOf(std::uint16_t aId)
    {
        return aId % 4 == 0 ? 0 : static_cast<std::int16_t>(aId % 2 == 1 ? 5 : 6);
    }

    // Service aId as laid out above: one U16 register, cyclic.
    ConfigurationModule::sServiceConfigType GroupedService(std::uint16_t aId)
    {
        ConfigurationModule::sServiceConfigType wRecord;
        wRecord.mConfigured = true;
        wRecord.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD;
        wRecord.mAccessConfigured = true;
        wRecord.mAddress = AddressOf(aId);
        wRecord.mLength = 1;
        wRecord.mFormatId = ConfigurationModule::VALUE_FORMAT_U16;
        wRecord.mGroupId = GroupOf(aId);
        return wRecord;
    }

    class StressReceiver
    {
    public:
        void Hold(std::uint16_t aId)
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mHeld.insert(aId);
        }

        void Release(std::uint16_t aId)
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mHeld.erase(aId);
        }

        void SetClosed()
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mClosed = true;
        }

        // Every delivery must belong to a request that is held, and carry its own value: a single request
        // reads register 0 of its answer (100), a member its own register of the block (its address).
        void Deliver(CoreModule::RawData& arData)
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            ++mDeliveries;
            const std::uint16_t wId = arData.GetIdentifier();
            if (mClosed || mHeld.count(wId) == 0 || arData.GetChannel() != 1)
            {
                mFaults << "delivery to " << arData.GetChannel() << "/" << wId << " that is not held\n";
                return;
            }
            if (arData.GetStatus() == CoreModule::RAW_DATA_STATUS_VALID)
            {
                const double wValue = arData.GetValue();
                if (wValue != 100.0 && wValue != AddressOf(wId))
                {
                    mFaults << "delivery of " << wValue << " to " << wId << "\n";
                }
            }
            else if (arData.GetStatus() != CoreModule::RAW_DATA_STATUS_TIMEOUT)
            {
                mFaults << "status " << arData.GetStatus() << " delivered to " << wId << "\n";
            }
        }

        std::string Faults()
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mFaults.str();
        }

        long Deliveries()
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mDeliveries;
        }

    private:
        std::mutex mMutex;
        std::set<std::uint16_t> mHeld;
        bool mClosed = false;
        long mDeliveries = 0;
        std::ostringstream mFaults;
    };

    bool IsHeld(VormModbusRtu& arAccess, std::uint16_t aId)
    {
        for (const auto& wEntry : Inspector::Filed(arAccess))
        {
            CoreModule::RawData& wrData = wEntry.second->GetTheContainerRawData();
            if (wrData.GetChannel() == 1 && wrData.GetIdentifier() == aId)
            {
                return true;
            }
        }
        for (std::uint16_t wGroup : {5, 6})
        {
            for (ModbusContainer* wpMember : Inspector::Members(arAccess, wGroup))
            {
                if (wpMember->GetTheContainerRawData().GetIdentifier() == aId)
                {
                    return true;
                }
            }
        }
        return false;
    }

    TEST(AccessLayerStressTest, AnswersNeverReachARequestThatIsGone)
    {
        StandIn::Reset();
        auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
        StressReceiver wReceiver;
        auto wpAccess = std::make_unique<VormModbusRtu>(
            "Dunlin", [&wReceiver](CoreModule::RawData& arData) { wReceiver.Deliver(arData); },
            [&wReceiver](CoreModule::RawData& arData) { wReceiver.Deliver(arData); });
        ASSERT_TRUE(wpAccess->Initialize(wpDriver, {{"address", "1"}}));
        ConfigurationModule::GroupsConfigMap wGroups = {{5, {5, 100, 10}}, {6, {6, 100, 10}}};
        wpAccess->InitializeGroupData(wGroups);

        std::atomic<bool> wStop(false);
        std::atomic<long> wAnswers(0);
        std::thread wAnswerer([&] {
            long wRound = 0;
            while (!wStop.load())
            {
                for (std::uint64_t wId : wpDriver->LiveIds())
                {
                    const bool wDone =
                        ++wRound % 7 == 0 ? wpDriver->Answer(wId, eFieldbusErrorType::TIMEOUT_ERROR)
                                          : wpDriver->AnswerWithRegisters(wId, [](std::uint16_t aIndex) { return 100 + aIndex; });
                    if (wDone)
                    {
                        ++wAnswers;
                    }
                }
                std::this_thread::yield();
            }
        });

        std::mt19937 wRandom(20240611);
        std::set<std::uint16_t> wHeld;
        const auto wEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int wOperation = 0;
        int wFoldedChecks = 0;
        int wUnfoldedChecks = 0;
        while (std::chrono::steady_clock::now() < wEnd)
        {
            ++wOperation;
            const std::uint16_t wId = static_cast<std::uint16_t>(1 + wRandom() % 24);
            const unsigned wChoice = wRandom() % 20;
            if (wChoice < 2)
            {
                wpAccess->Update({{"address", wOperation % 2 == 0 ? "1" : "2"}});
                for (auto wIt = wHeld.begin(); wIt != wHeld.end();)
                {
                    // A re-send the driver refused loses its request.
                    if (!IsHeld(*wpAccess, *wIt))
                    {
                        wReceiver.Release(*wIt);
                        wIt = wHeld.erase(wIt);
                    }
                    else
                    {
                        ++wIt;
                    }
                }
                continue;
            }
            if (wChoice < 4)
            {
                wpDriver->RefuseNextCall();
            }
            if (wHeld.count(wId) == 0)
            {
                wReceiver.Hold(wId);
                if (wpAccess->AddRequest(1, wId, GroupedService(wId)))
                {
                    wHeld.insert(wId);
                }
                else
                {
                    wReceiver.Release(wId);
                }
            }
            else if (wpAccess->RemoveRequest(1, wId) || !IsHeld(*wpAccess, wId))
            {
                wHeld.erase(wId);
                wReceiver.Release(wId);
            }
            if (wOperation % 64 == 0)
            {
                const std::string wConsistency = Inspector::CheckConsistency(*wpAccess, *wpDriver);
                ASSERT_EQ("", wConsistency) << "after operation " << wOperation;
                std::uint16_t wGroupRequest = 0;
                if (Inspector::GroupRequest(*wpAccess, 5, wGroupRequest) || Inspector::GroupRequest(*wpAccess, 6, wGroupRequest))
                {
                    ++wFoldedChecks;
                }
                else
                {
                    ++wUnfoldedChecks;
                }
            }
        }
        EXPECT_EQ("", Inspector::CheckConsistency(*wpAccess, *wpDriver));

        // A refusal still pending is spent on a broadcast, so that the teardown withdraws everything;
        // then torn down while the driver thread keeps answering.
        wpAccess->AddTimeSynchroRequest();
        wpAccess.reset();
        wReceiver.SetClosed();
        // An observation window, not a wait: it can miss a late delivery but never fails spuriously.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wStop = true;
        wAnswerer.join();

        EXPECT_EQ("", wReceiver.Faults());
        EXPECT_TRUE(wpDriver->LiveIds().empty());
        EXPECT_GT(wAnswers.load(), 100);
        EXPECT_GT(wReceiver.Deliveries(), 100);
        EXPECT_GT(wOperation, 200);
        // Both states were gone through, not only one of them.
        EXPECT_GT(wFoldedChecks, 0);
        EXPECT_GT(wUnfoldedChecks, 0);
    }

    // A driver thread answers without pause while the access layer is destroyed; one group request and
    // one single request are refused their withdrawal, so the driver goes on answering them afterwards.
    TEST(AccessLayerStressTest, NoDeliveryAfterTheDestructorReturned)
    {
        for (int wRound = 0; wRound < 20; ++wRound)
        {
            StandIn::Reset();
            auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
            std::atomic<bool> wDestroyed(false);
            std::atomic<long> wLate(0);
            std::atomic<long> wDelivered(0);
            auto wReceive = [&](CoreModule::RawData&) {
                ++wDelivered;
                if (wDestroyed.load())
                {
                    ++wLate;
                }
            };
            auto wpAccess = std::make_unique<VormModbusRtu>("Dunlin", wReceive, wReceive);
            ASSERT_TRUE(wpAccess->Initialize(wpDriver, {{"address", "1"}}));
            ConfigurationModule::GroupsConfigMap wGroups = {{5, {5, 100, 10}}, {6, {6, 100, 10}}};
            wpAccess->InitializeGroupData(wGroups);
            for (std::uint16_t wId = 1; wId <= 12; ++wId)
            {
                ASSERT_TRUE(wpAccess->AddRequest(1, wId, GroupedService(wId)));
            }
            std::atomic<bool> wStop(false);
            std::thread wAnswerer([&] {
                while (!wStop.load())
                {
                    for (std::uint64_t wId : wpDriver->LiveIds())
                    {
                        wpDriver->AnswerWithRegisters(
                            wId, [](std::uint16_t aIndex) { return static_cast<std::uint16_t>(100 + aIndex); });
                    }
                }
            });
            while (wDelivered.load() < 20)
            {
                std::this_thread::yield();
            }
            // The teardown withdraws in ascending identifier order: the lowest one and the group request
            // of group 5 are refused.
            const std::vector<std::uint64_t> wLive = wpDriver->LiveIds();
            std::uint16_t wGroupRequest = 0;
            ASSERT_TRUE(Inspector::GroupRequest(*wpAccess, 5, wGroupRequest));
            const auto wGroupAt = std::find(wLive.begin(), wLive.end(), wGroupRequest);
            ASSERT_NE(wLive.end(), wGroupAt);
            ASSERT_NE(wLive.begin(), wGroupAt);
            const int wCalls = wpDriver->CallCount();
            wpDriver->RefuseCall(wCalls + 1);
            wpDriver->RefuseCall(wCalls + 1 + static_cast<int>(wGroupAt - wLive.begin()));
            TestSupport::FinishWithin("the destructor while the driver answers", [&] { wpAccess.reset(); });
            wDestroyed = true;
            const long wAtDestruction = wDelivered.load();
            // An observation window, not a wait: it can miss a late delivery but never fails spuriously.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            wStop = true;
            wAnswerer.join();

            EXPECT_EQ(0, wLate.load()) << "round " << wRound;
            EXPECT_EQ(wAtDestruction, wDelivered.load());
            // What the driver was refused stays with it, and it may still answer it: it frees it.
            EXPECT_EQ(2u, wpDriver->LiveIds().size());
            for (const auto& wEntry : wpDriver->LiveRequests())
            {
                delete wEntry.second;
            }
        }
    }

    // Update moves the requests to a new address while another thread adds and removes requests, single
    // and grouped: afterwards every request the access layer holds carries the last address.
    TEST(AccessLayerStressTest, UpdateConcurrentWithAdditionsAndRemovals)
    {
        StandIn::Reset();
        auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
        auto wpAccess = std::make_unique<VormModbusRtu>("Dunlin", nullptr, nullptr);
        ASSERT_TRUE(wpAccess->Initialize(wpDriver, {{"address", "1"}}));
        ConfigurationModule::GroupsConfigMap wGroups = {{5, {5, 100, 10}}, {6, {6, 100, 10}}};
        wpAccess->InitializeGroupData(wGroups);

        // A fixed amount of work on each side, so that it ends however unfairly the lock is handed
        // over (an emulator hands it over slowly).
        std::string wLastAddress;
        TestSupport::FinishWithin(
            "concurrent updates, additions and removals",
            [&] {
                std::thread wUpdater([&] {
                    for (int wRound = 1; wRound <= 200; ++wRound)
                    {
                        wLastAddress = std::to_string(1 + wRound % 7);
                        EXPECT_TRUE(wpAccess->Update({{"address", wLastAddress}, {"round", std::to_string(wRound)}}));
                        std::this_thread::yield();
                    }
                });
                std::mt19937 wRandom(7);
                for (int wOperation = 0; wOperation < 2000; ++wOperation)
                {
                    const std::uint16_t wId = static_cast<std::uint16_t>(1 + wRandom() % 24);
                    if (!wpAccess->RemoveRequest(1, wId))
                    {
                        EXPECT_TRUE(wpAccess->AddRequest(1, wId, GroupedService(wId)));
                    }
                    std::this_thread::yield();
                }
                wUpdater.join();
            },
            std::chrono::seconds(120));

        EXPECT_EQ("", Inspector::CheckConsistency(*wpAccess, *wpDriver));
        EXPECT_EQ(wLastAddress, Inspector::Settings(*wpAccess).at("address"));
        std::vector<ModbusContainer*> wHeld;
        for (const auto& wEntry : Inspector::Filed(*wpAccess))
        {
            wHeld.push_back(wEntry.second);
        }
        for (std::uint16_t wGroup : {5, 6})
        {
            for (ModbusContainer* wpMember : Inspector::Members(*wpAccess, wGroup))
            {
                wHeld.push_back(wpMember);
            }
        }
        EXPECT_FALSE(wHeld.empty());
        for (ModbusContainer* wpContainer : wHeld)
        {
            std::string wAddress;
            wpContainer->GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
            EXPECT_EQ(wLastAddress, wAddress);
        }
    }
} // namespace AccessTest
