// Access layer: receivers that call back in on the driver's thread while a backend thread removes,
// re-addresses or folds; a receiver that lets the access layer go in the middle of a group answer;
// answers from a real-time driver thread while a backend thread works on the same CPU.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AccessLayerFixture.h"
#include "Bounded.h"

namespace AccessTest
{
    using namespace ConfigurationModule;
    using StandIn::LOG_DEBUG;
    using TestSupport::CountLog;
    using TestSupport::FinishWithin;

    const std::uint16_t gcGroup = 5;
    // Long enough for any machine; short enough that a wait that never ends leaves the outer
    // bound (FinishWithin) to report it.
    const std::chrono::seconds gcInnerBound(5);

    using tStamp = std::pair<std::uint16_t, std::uint16_t>; // channel, identifier

    // The scripted driver, with every accepted withdrawal numbered on the test's clock: the same
    // counter numbers the deliveries, so that a delivery after a withdrawal shows.
    class StampingDriver : public TestSupport::ScriptedModbusDriver
    {
    public:
        struct sWithdrawal
        {
            tStamp mRequest;
            long mSequence;
        };

        long Stamp() { return ++mSequence; }

        std::vector<sWithdrawal> Withdrawals()
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mWithdrawals;
        }

        const ErrorType Request(IContainer* apRequest) override
        {
            auto* wpModbus = dynamic_cast<ModbusContainer*>(apRequest);
            const bool wRemoval = wpModbus != nullptr && wpModbus->GetContainerRequestType() == MODBUS_REQ_REMOVE;
            tStamp wRequest;
            if (wRemoval)
            {
                const CoreModule::RawData& wrData = wpModbus->GetTheContainerRawData();
                wRequest = {wrData.GetChannel(), wrData.GetIdentifier()};
            }
            // Accepted at the end of the call: the driver has waited for an answer in flight by then.
            const ErrorType wResult = ScriptedModbusDriver::Request(apRequest);
            if (wRemoval && wResult == ErrorType::NO_ERROR)
            {
                const long wSequence = Stamp();
                std::lock_guard<std::mutex> wLock(mMutex);
                mWithdrawals.push_back({wRequest, wSequence});
            }
            return wResult;
        }

    private:
        std::atomic<long> mSequence{0};
        std::mutex mMutex;
        std::vector<sWithdrawal> mWithdrawals;
    };

    // Service aId of channel 1 in group 5, one U16 register at 100 + aId.
    sServiceConfigType Member(std::uint16_t aId)
    {
        return Service(static_cast<std::uint16_t>(100 + aId), 1, VALUE_FORMAT_U16, gcGroup);
    }

    // Service aId of channel 2 without group, one U16 register at 100 + aId.
    sServiceConfigType Ungrouped(std::uint16_t aId)
    {
        return Service(static_cast<std::uint16_t>(100 + aId), 1, VALUE_FORMAT_U16);
    }

    class ConcurrencyTest : public AccessLayerTest
    {
    protected:
        ConcurrencyTest() { mpDriver = mpStampingDriver; }

        void SetUp() override
        {
            AccessLayerTest::SetUp();
            Connect("1");
            GroupsConfigMap wGroups = {{gcGroup, {gcGroup, 100, 10}}};
            mpAccess->InitializeGroupData(wGroups);
        }

        void TearDown() override
        {
            mOnDelivery = nullptr;
            mpDriver->SetRequestHook(nullptr);
            // Before this fixture's members go: the teardown calls the driver.
            FinishWithin("the destruction of the access layer", [&] { DestroyAccess(); });
        }

        void AddMembers(std::uint16_t aCount)
        {
            for (std::uint16_t wId = 1; wId <= aCount; ++wId)
            {
                ASSERT_TRUE(mpAccess->AddRequest(1, wId, Member(wId)));
            }
        }

        std::uint64_t GroupRequestId()
        {
            std::uint16_t wId = 0;
            EXPECT_TRUE(Inspector::GroupRequest(*mpAccess, gcGroup, wId));
            return wId;
        }

        // Register n of the answer of round r holds 1000 r + n: a single request (one register) reads
        // 1000 r, member n of group 5 (register 100 + n of a block from 100) reads 1000 r + n.
        bool AnswerRound(std::uint64_t aId, int aRound)
        {
            return mpDriver->AnswerWithRegisters(
                aId, [aRound](std::uint16_t aIndex) { return static_cast<std::uint16_t>(1000 * aRound + aIndex); });
        }

        std::shared_ptr<StampingDriver> mpStampingDriver = std::make_shared<StampingDriver>();
    };

    // --- A receiver that calls back in while a backend thread works ------------------------------

    enum class eBackend
    {
        RemoveAnswered,        // removes the single request being answered
        Readdress,             // moves every request to address 2 while a single request is answered
        RemoveDeliveredMember, // removes the group member being delivered
        FoldAnsweredSingle     // adds the fourth request of a group whose single being answered it withdraws
    };

    enum class eReentry
    {
        AddAnother,    // adds service 50 of channel 2
        RemoveAnother, // removes service 40 of channel 2
        Readdress      // moves every request to address 2
    };

    struct sRaceCase
    {
        eBackend mBackend;
        eReentry mReentry;
    };

    std::string NameOf(const sRaceCase& arCase)
    {
        static const std::map<eBackend, std::string> scBackend = {{eBackend::RemoveAnswered, "RemoveAnswered"},
                                                                  {eBackend::Readdress, "Readdress"},
                                                                  {eBackend::RemoveDeliveredMember, "RemoveDeliveredMember"},
                                                                  {eBackend::FoldAnsweredSingle, "FoldAnsweredSingle"}};
        static const std::map<eReentry, std::string> scReentry = {{eReentry::AddAnother, "ReceiverAdds"},
                                                                  {eReentry::RemoveAnother, "ReceiverRemovesAnother"},
                                                                  {eReentry::Readdress, "ReceiverReaddresses"}};
        return scBackend.at(arCase.mBackend) + "_" + scReentry.at(arCase.mReentry);
    }

    std::ostream& operator<<(std::ostream& arStream, const sRaceCase& arCase)
    {
        return arStream << NameOf(arCase);
    }

    // Every backend action with every call back in.
    std::vector<sRaceCase> RaceCases()
    {
        std::vector<sRaceCase> wCases;
        for (eBackend wBackend :
             {eBackend::RemoveAnswered, eBackend::Readdress, eBackend::RemoveDeliveredMember, eBackend::FoldAnsweredSingle})
        {
            for (eReentry wReentry : {eReentry::AddAnother, eReentry::RemoveAnother, eReentry::Readdress})
            {
                wCases.push_back({wBackend, wReentry});
            }
        }
        return wCases;
    }

    class ReentryRaceTest : public ConcurrencyTest, public ::testing::WithParamInterface<sRaceCase>
    {
    protected:
        // One delivery as the receiver saw it, numbered on the driver's clock.
        struct sDelivered
        {
            tStamp mRequest;
            double mValue;
            int mStatus;
            long mSequence;
        };

        const tStamp mcAnsweredSingle{2, 30};
        const tStamp mcOther{2, 40};
        const tStamp mcAdded{2, 50};
        const tStamp mcDeliveredMember{1, 4};
        const tStamp mcFoldedSingle{1, 1};

        // The request whose answer starts the race: the receiver of its first delivery calls back in.
        tStamp Target() const
        {
            switch (GetParam().mBackend)
            {
            case eBackend::RemoveAnswered:
            case eBackend::Readdress:
                return mcAnsweredSingle;
            case eBackend::RemoveDeliveredMember:
                return mcDeliveredMember;
            case eBackend::FoldAnsweredSingle:
                return mcFoldedSingle;
            }
            return {};
        }

        bool Readdresses() const
        {
            return GetParam().mBackend == eBackend::Readdress || GetParam().mReentry == eReentry::Readdress;
        }

        // What the access layer must hold once both threads are done.
        std::set<tStamp> ExpectedHeld() const
        {
            std::set<tStamp> wHeld = {mcOther};
            const std::uint16_t wMembers = GetParam().mBackend == eBackend::FoldAnsweredSingle ? 4 : 5;
            for (std::uint16_t wId = 1; wId <= wMembers; ++wId)
            {
                wHeld.insert({1, wId});
            }
            if (GetParam().mBackend == eBackend::Readdress)
            {
                wHeld.insert(mcAnsweredSingle);
            }
            if (GetParam().mBackend == eBackend::RemoveDeliveredMember)
            {
                wHeld.erase(mcDeliveredMember);
            }
            if (GetParam().mReentry == eReentry::AddAnother)
            {
                wHeld.insert(mcAdded);
            }
            if (GetParam().mReentry == eReentry::RemoveAnother)
            {
                wHeld.erase(mcOther);
            }
            return wHeld;
        }

        // The request the driver thread answers first.
        std::uint64_t SetUpRace()
        {
            EXPECT_TRUE(mpAccess->AddRequest(2, 40, Ungrouped(40)));
            switch (GetParam().mBackend)
            {
            case eBackend::RemoveAnswered:
            case eBackend::Readdress:
                AddMembers(5);
                EXPECT_TRUE(mpAccess->AddRequest(2, 30, Ungrouped(30)));
                return LiveIdOf(2, 30);
            case eBackend::RemoveDeliveredMember:
                AddMembers(5);
                return GroupRequestId();
            case eBackend::FoldAnsweredSingle:
                AddMembers(3);
                for (std::uint16_t wId = 1; wId <= 3; ++wId)
                {
                    mFoldedSingleIds.push_back(static_cast<std::uint16_t>(LiveIdOf(1, wId)));
                }
                return LiveIdOf(1, 1);
            }
            return 0;
        }

        bool RunBackend()
        {
            switch (GetParam().mBackend)
            {
            case eBackend::RemoveAnswered:
                return mpAccess->RemoveRequest(2, 30);
            case eBackend::Readdress:
                return mpAccess->Update({{"address", "2"}});
            case eBackend::RemoveDeliveredMember:
                return mpAccess->RemoveRequest(1, 4);
            case eBackend::FoldAnsweredSingle:
                return mpAccess->AddRequest(1, 4, Member(4));
            }
            return false;
        }

        bool Reenter()
        {
            switch (GetParam().mReentry)
            {
            case eReentry::AddAnother:
                return mpAccess->AddRequest(2, 50, Ungrouped(50));
            case eReentry::RemoveAnother:
                return mpAccess->RemoveRequest(2, 40);
            case eReentry::Readdress:
                return mpAccess->Update({{"address", "2"}});
            }
            return false;
        }

        // Waits until arDone holds (under the race mutex) or aBound passed; whether it holds.
        bool WaitUntil(const std::function<bool()>& arDone, std::chrono::milliseconds aBound)
        {
            std::unique_lock<std::mutex> wLock(mRaceMutex);
            return mRaceChanged.wait_for(wLock, aBound, arDone);
        }

        void Signal(const std::function<void()>& arChange)
        {
            {
                std::lock_guard<std::mutex> wLock(mRaceMutex);
                arChange();
            }
            mRaceChanged.notify_all();
        }

        void OnDelivery(CoreModule::RawData& arData)
        {
            const tStamp wRequest{arData.GetChannel(), arData.GetIdentifier()};
            {
                std::lock_guard<std::mutex> wLock(mDeliveredMutex);
                mDelivered.push_back({wRequest, arData.GetValue(), arData.GetStatus(), mpStampingDriver->Stamp()});
            }
            bool wFirst = false;
            Signal([&] {
                wFirst = wRequest == Target() && !mReceiverEntered;
                mReceiverEntered = mReceiverEntered || wFirst;
            });
            if (!wFirst)
            {
                return;
            }
            if (!WaitUntil([&] { return mBackendStarted; }, gcInnerBound))
            {
                ADD_FAILURE() << "the backend thread did not start";
                return;
            }
            // A moment for the backend thread to get inside its operation: until it calls the driver,
            // or is done without needing to. An observation window: it can miss the race, never fail.
            WaitUntil([&] { return mBackendInDriver || mBackendReturned; }, std::chrono::milliseconds(500));
            const bool wResult = Reenter();
            Signal([&] { mReentryResult = wResult; });
        }

        std::vector<sDelivered> Delivered()
        {
            std::lock_guard<std::mutex> wLock(mDeliveredMutex);
            return mDelivered;
        }

        // The sequence number of the last accepted withdrawal of a request; 0 when there was none.
        long LastWithdrawal(const tStamp& arRequest)
        {
            long wLast = 0;
            for (const StampingDriver::sWithdrawal& wWithdrawal : mpStampingDriver->Withdrawals())
            {
                if (wWithdrawal.mRequest == arRequest)
                {
                    wLast = std::max(wLast, wWithdrawal.mSequence);
                }
            }
            return wLast;
        }

        void ExpectNothingDeliveredAfter(const tStamp& arRequest, long aSequence, const char* apWhat)
        {
            for (const sDelivered& wDelivery : Delivered())
            {
                EXPECT_FALSE(wDelivery.mRequest == arRequest && wDelivery.mSequence > aSequence)
                    << "(" << arRequest.first << ", " << arRequest.second << ") received " << wDelivery.mValue << " after "
                    << apWhat;
            }
        }

        int CountLogStartingWith(const std::string& arPrefix)
        {
            int wCount = 0;
            for (const StandIn::LogEntry& wEntry : StandIn::LogEntries())
            {
                wCount += !wEntry.mOriginOnly && wEntry.mText.compare(0, arPrefix.size(), arPrefix) == 0 ? 1 : 0;
            }
            return wCount;
        }

        std::mutex mRaceMutex;
        std::condition_variable mRaceChanged;
        bool mReceiverEntered = false;
        bool mBackendStarted = false;
        bool mBackendInDriver = false;
        bool mBackendReturned = false;
        long mBackendReturnedAt = 0;
        std::thread::id mBackendThread;
        bool mReentryResult = false;
        std::mutex mDeliveredMutex;
        std::vector<sDelivered> mDelivered;
        std::vector<std::uint16_t> mFoldedSingleIds;
    };

    // The receiver on the driver's thread blocks until the backend thread is inside its operation,
    // then calls back in. Both return; every value reaches its request at most once and none after
    // the request's withdrawal was accepted; afterwards every request held is answered exactly once.
    TEST_P(ReentryRaceTest, BothThreadsReturnAndEveryValueArrivesAtMostOnce)
    {
        const sRaceCase& wCase = GetParam();
        const std::uint64_t wAnsweredId = SetUpRace();
        ASSERT_NE(0u, wAnsweredId);
        StandIn::ClearLog();
        mOnDelivery = [this](CoreModule::eSystemDataType, CoreModule::RawData& arData) { OnDelivery(arData); };
        mpDriver->SetRequestHook([this](int) {
            Signal([&] {
                mBackendInDriver = mBackendInDriver || (mBackendStarted && std::this_thread::get_id() == mBackendThread);
            });
        });

        bool wAnswered = false;
        bool wBackendResult = false;
        FinishWithin(NameOf(wCase) + ": the answer and the backend operation", [&] {
            std::thread wDriverThread([&] { wAnswered = AnswerRound(wAnsweredId, 1); });
            std::thread wBackendThread;
            if (WaitUntil([&] { return mReceiverEntered; }, gcInnerBound))
            {
                wBackendThread = std::thread([&] {
                    Signal([&] {
                        mBackendThread = std::this_thread::get_id();
                        mBackendStarted = true;
                    });
                    wBackendResult = RunBackend();
                    const long wReturnedAt = mpStampingDriver->Stamp();
                    Signal([&] {
                        mBackendReturned = true;
                        mBackendReturnedAt = wReturnedAt;
                    });
                });
            }
            else
            {
                ADD_FAILURE() << "the answer did not reach the receiver";
            }
            wDriverThread.join();
            if (wBackendThread.joinable())
            {
                wBackendThread.join();
            }
        });
        mpDriver->SetRequestHook(nullptr);

        EXPECT_TRUE(wAnswered);
        EXPECT_TRUE(wBackendResult) << "the backend operation failed";
        EXPECT_TRUE(mReentryResult) << "the call back in failed";

        // The value that started the race arrived once.
        const std::vector<sDelivered> wRace = Delivered();
        const tStamp wTarget = Target();
        long wTargetDeliveredAt = 0;
        int wTargetDeliveries = 0;
        for (const sDelivered& wDelivery : wRace)
        {
            if (wDelivery.mRequest == wTarget)
            {
                ++wTargetDeliveries;
                wTargetDeliveredAt = wDelivery.mSequence;
            }
        }
        EXPECT_EQ(1, wTargetDeliveries);

        // Every request held now, and nothing else, is answered once more.
        FinishWithin("the answers after the race", [&] {
            for (std::uint64_t wId : mpDriver->LiveIds())
            {
                EXPECT_TRUE(AnswerRound(wId, 2));
            }
        });
        std::multiset<tStamp> wSecondRound;
        for (const sDelivered& wDelivery : Delivered())
        {
            if (wDelivery.mValue >= 2000.0)
            {
                wSecondRound.insert(wDelivery.mRequest);
                EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, wDelivery.mStatus);
                // A member reads its own register of the block, a single request its only one.
                EXPECT_DOUBLE_EQ(wDelivery.mRequest.first == 1 ? 2000.0 + wDelivery.mRequest.second : 2000.0, wDelivery.mValue);
            }
        }
        const std::set<tStamp> wExpected = ExpectedHeld();
        EXPECT_EQ(std::multiset<tStamp>(wExpected.begin(), wExpected.end()), wSecondRound);

        // No value twice.
        std::set<std::pair<tStamp, double>> wValues;
        for (const sDelivered& wDelivery : Delivered())
        {
            EXPECT_TRUE(wValues.insert({wDelivery.mRequest, wDelivery.mValue}).second)
                << "(" << wDelivery.mRequest.first << ", " << wDelivery.mRequest.second << ") received " << wDelivery.mValue
                << " twice";
        }

        // Nothing after an accepted withdrawal.
        if (wCase.mBackend == eBackend::RemoveAnswered)
        {
            const long wWithdrawn = LastWithdrawal(mcAnsweredSingle);
            EXPECT_NE(0, wWithdrawn) << "the driver never accepted the withdrawal";
            ExpectNothingDeliveredAfter(mcAnsweredSingle, wWithdrawn, "its withdrawal was accepted");
            EXPECT_EQ(0u, LiveIdOf(2, 30));
            EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin (2, 30) request removed."));
        }
        if (wCase.mBackend == eBackend::RemoveDeliveredMember)
        {
            ExpectNothingDeliveredAfter(mcDeliveredMember, mBackendReturnedAt, "its removal returned");
        }
        if (wCase.mBackend == eBackend::FoldAnsweredSingle)
        {
            // Its single request was withdrawn only after its answer was delivered; it is a member now.
            const long wWithdrawn = LastWithdrawal(mcFoldedSingle);
            EXPECT_NE(0, wWithdrawn) << "the folding never withdrew the single request being answered";
            EXPECT_LT(wTargetDeliveredAt, wWithdrawn);
            EXPECT_EQ(3, CountLogStartingWith("Remove group request of GID: 5 and FBID: "));
            if (!Readdresses())
            {
                for (std::uint16_t wId : mFoldedSingleIds)
                {
                    EXPECT_EQ(1, CountLog(LOG_DEBUG, "Remove group request of GID: 5 and FBID: " + std::to_string(wId)));
                }
            }
        }
        if (wCase.mReentry == eReentry::RemoveAnother)
        {
            const long wWithdrawn = LastWithdrawal(mcOther);
            EXPECT_NE(0, wWithdrawn) << "the driver never accepted the withdrawal of the other request";
            ExpectNothingDeliveredAfter(mcOther, wWithdrawn, "its withdrawal was accepted");
            EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin (2, 40) request removed."));
        }
        if (wCase.mReentry == eReentry::AddAnother)
        {
            EXPECT_NE(0u, LiveIdOf(2, 50));
            EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin (2, 50) request added."));
        }
        const int wUpdates = (wCase.mBackend == eBackend::Readdress ? 1 : 0) + (wCase.mReentry == eReentry::Readdress ? 1 : 0);
        EXPECT_EQ(static_cast<std::size_t>(wUpdates), TestSupport::EntriesFrom(gcOrigin + "Update").size());
        // Where neither thread moves every request, the two never touch the same one: nothing may
        // fail on the way. (A re-addressing that meets a withdrawal in progress may see the driver
        // refuse it.)
        for (const StandIn::LogEntry& wEntry : StandIn::LogEntries())
        {
            EXPECT_TRUE(Readdresses() || (wEntry.mLevel != StandIn::LOG_ERROR && wEntry.mLevel != StandIn::LOG_WARNING))
                << "an operation failed on the way: " << wEntry.mOrigin << ": " << wEntry.mText;
        }

        // Everything held went to the last address, the block read and the members included.
        const std::string wAddress = Readdresses() ? "2" : "1";
        std::vector<ModbusContainer*> wHeld;
        for (const auto& wEntry : mpDriver->LiveRequests())
        {
            wHeld.push_back(wEntry.second);
        }
        for (ModbusContainer* wpMember : Inspector::Members(*mpAccess, gcGroup))
        {
            wHeld.push_back(wpMember);
        }
        for (ModbusContainer* wpContainer : wHeld)
        {
            std::string wSlave;
            wpContainer->GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wSlave);
            EXPECT_EQ(wAddress, wSlave);
        }

        // Five members, less the one removed; or the three singles folded with the fourth.
        const std::uint16_t wMembers =
            wCase.mBackend == eBackend::RemoveAnswered || wCase.mBackend == eBackend::Readdress ? 5 : 4;
        EXPECT_EQ(wMembers, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(static_cast<std::size_t>(wMembers), Inspector::Members(*mpAccess, gcGroup).size());
        std::uint16_t wGroupRequest = 0;
        EXPECT_TRUE(Inspector::GroupRequest(*mpAccess, gcGroup, wGroupRequest));
        EXPECT_EQ("", Consistency());
    }

    INSTANTIATE_TEST_SUITE_P(Cases, ReentryRaceTest, ::testing::ValuesIn(RaceCases()),
                             [](const ::testing::TestParamInfo<sRaceCase>& arInfo) { return NameOf(arInfo.param); });

    // --- The access layer let go from inside a group answer ------------------------------------

    class LetGoInGroupAnswerTest : public ConcurrencyTest, public ::testing::WithParamInterface<std::size_t>
    {
    };

    // Five members answer in the order 5, 4, 1, 2, 3. The receiver of a member that is not the last
    // lets the access layer go: the members after it get nothing, and the answer ends on what it
    // still owns (AddressSanitizer sees the rest).
    TEST_P(LetGoInGroupAnswerTest, MembersAfterTheLetGoGetNothing)
    {
        const std::vector<std::uint16_t> wOrder = {5, 4, 1, 2, 3};
        const std::uint16_t wLetGoBy = wOrder.at(GetParam());
        AddMembers(5);
        const std::uint64_t wGroupId = GroupRequestId();
        ASSERT_EQ(std::vector<std::uint64_t>{wGroupId}, mpDriver->LiveIds()) << "the five were not folded into one block read";
        ClearDeliveries();
        bool wLetGo = false;
        mOnDelivery = [&](CoreModule::RawData& arData) {
            if (!wLetGo && arData.GetIdentifier() == wLetGoBy)
            {
                wLetGo = true;
                DestroyAccess();
            }
        };

        bool wAnswered = false;
        FinishWithin("a group answer whose receiver lets the access layer go", [&] { wAnswered = AnswerRound(wGroupId, 1); });

        EXPECT_TRUE(wAnswered);
        EXPECT_TRUE(wLetGo);
        EXPECT_EQ(nullptr, mpAccess);
        std::vector<std::uint16_t> wDelivered;
        for (const sDelivery& wDelivery : Deliveries())
        {
            wDelivered.push_back(wDelivery.mData.GetIdentifier());
            EXPECT_DOUBLE_EQ(1000.0 + wDelivery.mData.GetIdentifier(), wDelivery.mData.GetValue());
        }
        EXPECT_EQ(std::vector<std::uint16_t>(wOrder.begin(), wOrder.begin() + static_cast<long>(GetParam()) + 1), wDelivered);
        // The block read went with the access layer: nothing is left to answer.
        EXPECT_TRUE(mpDriver->LiveIds().empty());
        EXPECT_FALSE(AnswerRound(wGroupId, 2));
        EXPECT_EQ(GetParam() + 1, Deliveries().size());
    }

    std::string PositionName(const ::testing::TestParamInfo<std::size_t>& arInfo)
    {
        static const char* const scNames[] = {"First", "Second", "Third", "Fourth"};
        return scNames[arInfo.param];
    }

    INSTANTIATE_TEST_SUITE_P(Positions, LetGoInGroupAnswerTest, ::testing::Values(0u, 2u, 3u), PositionName);

    // --- A real-time driver thread --------------------------------------------------------------

    int SetRealTime(int aPriority)
    {
        sched_param wParam{};
        wParam.sched_priority = aPriority;
        return pthread_setschedparam(pthread_self(), SCHED_FIFO, &wParam);
    }

    int PinTo(int aCpu)
    {
        cpu_set_t wSet;
        CPU_ZERO(&wSet);
        CPU_SET(aCpu, &wSet);
        return pthread_setaffinity_np(pthread_self(), sizeof(wSet), &wSet);
    }

    // The CPU time the calling thread has used, user and system.
    std::chrono::microseconds OwnCpuTime()
    {
        timespec wTime{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &wTime);
        return std::chrono::seconds(wTime.tv_sec) + std::chrono::microseconds(wTime.tv_nsec / 1000);
    }

    // The driver's thread runs at SCHED_FIFO 50 and the backend's at SCHED_OTHER, both on one CPU, as
    // on the single-core controller: the driver's thread runs whenever it is ready, so whatever it
    // waits for in an answer it must wait for asleep. One that spins keeps the backend thread, which
    // holds what it waits for, off the CPU until the kernel's real-time throttling or fair server
    // lends that thread a slice (up to a second here; never, where neither is on). Every operation
    // of the backend thread ends, answers keep flowing, and no answer costs the driver's thread more
    // than a sliver of its own CPU time: time it spent blocked does not count, nor does the load of
    // the machine, only time spent running.
    TEST_F(ConcurrencyTest, RealTimeDriverThreadAndBackendThreadOnOneCpu)
    {
        int wProbe = -1;
        std::thread([&] { wProbe = SetRealTime(50); }).join();
        if (wProbe == EPERM)
        {
            GTEST_SKIP() << "SCHED_FIFO is not permitted here (pthread_setschedparam: EPERM; needs CAP_SYS_NICE or an "
                            "RLIMIT_RTPRIO of at least 50)";
        }
        ASSERT_EQ(0, wProbe) << std::strerror(wProbe);
        cpu_set_t wAllowed;
        CPU_ZERO(&wAllowed);
        ASSERT_EQ(0, sched_getaffinity(0, sizeof(wAllowed), &wAllowed));
        int wCpu = 0;
        while (wCpu < CPU_SETSIZE && !CPU_ISSET(wCpu, &wAllowed))
        {
            ++wCpu;
        }
        ASSERT_LT(wCpu, CPU_SETSIZE);

        AddMembers(5);
        ASSERT_TRUE(mpAccess->AddRequest(2, 1, Ungrouped(1)));
        ASSERT_TRUE(mpAccess->AddRequest(2, 2, Ungrouped(2)));
        // Tens of thousands of operations: the log keeps no entry, and the deliveries are counted
        // instead of kept, so that no answer pays for a growing record.
        StandIn::SetRecording(false);
        std::atomic<long> wDelivered{0};
        mOnDelivery = [&wDelivered](CoreModule::RawData&) { ++wDelivered; };

        std::atomic<bool> wStop{false};
        std::atomic<long> wAnswers{0};
        std::atomic<int> wDriverSetUp{-1};
        std::chrono::microseconds wCostliestAnswer(0);
        std::thread wDriverThread([&] {
            const int wPinned = PinTo(wCpu);
            wDriverSetUp = wPinned != 0 ? wPinned : SetRealTime(50);
            while (!wStop)
            {
                for (std::uint64_t wId : mpDriver->LiveIds())
                {
                    const std::chrono::microseconds wBefore = OwnCpuTime();
                    wAnswers += AnswerRound(wId, 1) ? 1 : 0;
                    wCostliestAnswer = std::max(wCostliestAnswer, OwnCpuTime() - wBefore);
                }
                ClearDeliveries();
                // The line's turnaround: the thread sleeps, and the backend thread gets the CPU.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
        // The test thread stays off that CPU, so that it can report a hang.
        FinishWithin("the driver thread's start", [&] {
            while (wDriverSetUp < 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

        long wAnswersMeanwhile = 0;
        int wFailures = 0;
        int wRounds = 0;
        if (wDriverSetUp == 0)
        {
            FinishWithin("the backend thread's operations beside the real-time driver thread", [&] {
                ASSERT_EQ(0, PinTo(wCpu));
                const long wAnswersBefore = wAnswers;
                const auto wEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                while (std::chrono::steady_clock::now() < wEnd)
                {
                    ++wRounds;
                    // A sixth member joins and leaves (the group stays folded), a single request comes
                    // and goes, and now and then everything moves to the other address.
                    wFailures += mpAccess->AddRequest(1, 6, Member(6)) ? 0 : 1;
                    wFailures += mpAccess->RemoveRequest(1, 6) ? 0 : 1;
                    const std::uint16_t wId = static_cast<std::uint16_t>(10 + wRounds % 8);
                    wFailures += mpAccess->AddRequest(2, wId, Ungrouped(wId)) ? 0 : 1;
                    wFailures += mpAccess->RemoveRequest(2, wId) ? 0 : 1;
                    if (wRounds % 256 == 0)
                    {
                        wFailures += mpAccess->Update({{"address", wRounds % 512 == 0 ? "1" : "2"}}) ? 0 : 1;
                    }
                }
                wAnswersMeanwhile = wAnswers - wAnswersBefore;
            });
        }
        wStop = true;
        FinishWithin("the driver thread's end", [&] { wDriverThread.join(); });
        StandIn::SetRecording(true);

        ASSERT_EQ(0, wDriverSetUp.load()) << "the driver thread could not be pinned or made real-time: "
                                          << std::strerror(wDriverSetUp.load());
        EXPECT_EQ(0, wFailures) << "of " << wRounds << " rounds of operations";
        EXPECT_GT(wAnswersMeanwhile, 0) << "no answer flowed while the backend thread worked";
        EXPECT_GT(wDelivered.load(), 0);
        // An answer is a few microseconds of work (a few hundred under a sanitizer).
        EXPECT_LT(wCostliestAnswer, std::chrono::milliseconds(100))
            << "an answer kept the real-time driver thread running for " << wCostliestAnswer.count()
            << " us of its own CPU time: it spun waiting for a thread that could not run";
        EXPECT_EQ("", Consistency());
    }
} // namespace AccessTest
