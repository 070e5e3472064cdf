// The stand-in Modbus RTU driver on a bad line: garbled, late and stray replies, a line that
// drops and comes back, and stops that cut a long wait short.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bounded.h"
#include "DriverFixture.h"
#include "StandInBackend.h"

namespace
{
    using namespace ExtensionModule;
    using StandIn::ModbusSlaveSimulator;
    using TestHost::DriverFixture;
    using TestHost::RecordingRead;
    using ErrorType = eFieldbusErrorType;
    using Clock = std::chrono::steady_clock;
    using TestSupport::Eventually;

    // Register 100 + i holds 0x1000 + i: a reply taken for another read's shows in the bytes.
    std::vector<std::uint8_t> BytesOf(std::uint16_t aRegister)
    {
        return {0x10, static_cast<std::uint8_t>(aRegister - 100)};
    }

    bool LastAnswerIs(const std::vector<RecordingRead::sAnswer>& arAnswers, ErrorType aError)
    {
        return !arAnswers.empty() && arAnswers.back().mError == aError;
    }

    // Reads of registers 100, 101 and 102, one register each: every reply has the length of the others'.
    class LineFixture : public DriverFixture
    {
    protected:
        // Replaces the fixture's driver by one on the simulator's stable link, with aEdit applied.
        void ReopenOnLink(const std::function<void(StandIn::sSerialLineSettings&)>& arEdit)
        {
            ASSERT_FALSE(mpSimulator->LinkPath().empty());
            mpDriver.reset();
            mSettings.mDevice = mpSimulator->LinkPath();
            arEdit(mSettings);
            mpDriver = std::make_unique<StandIn::ModbusRtuDriver>(mSettings);
            std::string wError;
            ASSERT_TRUE(mpDriver->Open(wError)) << wError;
        }

        void RequestReads(size_t aCount = 3)
        {
            for (std::uint16_t wRegister = 100; wRegister < 100 + aCount; ++wRegister)
            {
                mReads.push_back(
                    std::make_unique<RecordingRead>(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", std::to_string(wRegister), "1"));
                ASSERT_EQ(mpDriver->Request(&mReads.back()->mContainer), ErrorType::NO_ERROR);
            }
        }

        void WaitUntilAllRight()
        {
            for (auto& wpRead : mReads)
            {
                ASSERT_TRUE(wpRead->WaitFor([](const auto& arAnswers) { return LastAnswerIs(arAnswers, ErrorType::NO_ERROR); }));
            }
        }

        void TearDown() override
        {
            mReads.clear();
            DriverFixture::TearDown();
        }

        std::vector<std::unique_ptr<RecordingRead>> mReads;
    };

    struct sReplyFaultCase
    {
        const char* mName;
        ModbusSlaveSimulator::eReplyFault mKind;
        int mRegister; // -1: every read
        int mDelayMs;
        std::uint32_t mReplies;
        ErrorType mError; // what a garbled reply gives; NO_ERROR when it is still read right
        bool mMayPass;    // timing on the pty may let a garbled read come out right
    };

    class ModbusRtuDriverReplyFaultTest : public LineFixture, public ::testing::WithParamInterface<sReplyFaultCase>
    {
    };

    TEST_P(ModbusRtuDriverReplyFaultTest, NoWrongValueIsValidAndTheTransactionAfterTheFaultIsRight)
    {
        const auto& wCase = GetParam();
        RequestReads();
        Activate();
        WaitUntilAllRight();
        // A stale frame needs an earlier reply, which the first cycle gave.
        mpSimulator->SetReplyFault({wCase.mKind, wCase.mRegister, wCase.mDelayMs, wCase.mReplies});
        ASSERT_TRUE(Eventually([&] { return mpSimulator->FaultedReplies() >= wCase.mReplies; }));
        // The last garbled reply is in the next cycle at the latest; the one after runs wholly after it.
        ASSERT_TRUE(mpDriver->WaitForCycles(mpDriver->CompletedCycles() + 2, std::chrono::seconds(10)));
        mpDriver->Stop();
        EXPECT_EQ(mpSimulator->FaultedReplies(), wCase.mReplies);

        size_t wFailed = 0;
        for (size_t wIndex = 0; wIndex < mReads.size(); ++wIndex)
        {
            const auto wRegister = static_cast<std::uint16_t>(100 + wIndex);
            const auto wAnswers = mReads[wIndex]->Answers();
            for (size_t wAnswer = 0; wAnswer < wAnswers.size(); ++wAnswer)
            {
                if (wAnswers[wAnswer].mError == ErrorType::NO_ERROR)
                {
                    EXPECT_EQ(wAnswers[wAnswer].mBytes, BytesOf(wRegister))
                        << "answer " << wAnswer << " of register " << wRegister;
                }
                else
                {
                    ++wFailed;
                    EXPECT_EQ(wAnswers[wAnswer].mError, wCase.mError) << "answer " << wAnswer << " of register " << wRegister;
                }
            }
            EXPECT_TRUE(LastAnswerIs(wAnswers, ErrorType::NO_ERROR)) << "register " << wRegister;
        }
        // Only the garbled replies failed: the transaction after each one was right again.
        const size_t wGarbled = wCase.mError == ErrorType::NO_ERROR ? 0 : wCase.mReplies;
        if (wCase.mMayPass)
        {
            EXPECT_LE(wFailed, wGarbled);
        }
        else
        {
            EXPECT_EQ(wFailed, wGarbled);
        }
    }

    // The fixture's response timeout is 40 ms, its byte timeout 20 ms. A late answer comes 10 ms
    // after the timeout, within the 40 ms of quiet the driver then waits for.
    const sReplyFaultCase gscReplyFaultCases[] = {
        {"LateAnswer", ModbusSlaveSimulator::REPLY_LATE, 101, 50, 1, ErrorType::TIMEOUT_ERROR, false},
        {"SlowDevice", ModbusSlaveSimulator::REPLY_LATE, -1, 50, 6, ErrorType::TIMEOUT_ERROR, false}, // two cycles' worth
        {"SlowButInTime", ModbusSlaveSimulator::REPLY_LATE, -1, 20, 6, ErrorType::NO_ERROR, false},
        {"StaleFrameFirst", ModbusSlaveSimulator::REPLY_STALE_FIRST, 101, 0, 1, ErrorType::FRAME_ERROR, false},
        // A second copy within the frame gap spoils the first; a later one is dropped before the next request.
        {"DuplicatedAnswer", ModbusSlaveSimulator::REPLY_TWICE, 101, 1, 1, ErrorType::FRAME_ERROR, true},
        {"GarbageBefore", ModbusSlaveSimulator::REPLY_GARBAGE_BEFORE, 101, 0, 1, ErrorType::FRAME_ERROR, false},
        {"GarbageAfter", ModbusSlaveSimulator::REPLY_GARBAGE_AFTER, 101, 0, 1, ErrorType::FRAME_ERROR, false},
        {"HalfFrame", ModbusSlaveSimulator::REPLY_HALF, 101, 0, 1, ErrorType::FRAME_ERROR, false},
        {"HalfFrames", ModbusSlaveSimulator::REPLY_HALF, -1, 0, 4, ErrorType::FRAME_ERROR, false},
        {"ByteByByte", ModbusSlaveSimulator::REPLY_BYTE_BY_BYTE, 101, 2, 1, ErrorType::NO_ERROR, false},
    };
    INSTANTIATE_TEST_SUITE_P(ReplyFaults, ModbusRtuDriverReplyFaultTest, ::testing::ValuesIn(gscReplyFaultCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });

    using ModbusRtuDriverLineTest = LineFixture;

    // Most reopening attempts possible aElapsed after a loss: no sooner than 5, 15, 35, 75, 115, ...
    // ms (5 ms doubling to 40 ms). A slow machine makes fewer, never more.
    std::uint64_t MostAttempts(Clock::duration aElapsed)
    {
        std::uint64_t wAttempts = 0;
        Clock::duration wAt{0};
        std::chrono::milliseconds wDelay(5);
        while (wAt + wDelay <= aElapsed)
        {
            wAt += wDelay;
            ++wAttempts;
            wDelay = std::min(2 * wDelay, std::chrono::milliseconds(40));
        }
        return wAttempts;
    }

    size_t CountLog(StandIn::eLogLevel aLevel, const std::string& arStart, const std::string& arEnd)
    {
        size_t wCount = 0;
        for (const auto& wEntry : StandIn::LogEntries())
        {
            const std::string& wText = wEntry.mText;
            if (wEntry.mLevel == aLevel && wText.size() >= arStart.size() + arEnd.size() &&
                wText.compare(0, arStart.size(), arStart) == 0 &&
                wText.compare(wText.size() - arEnd.size(), arEnd.size(), arEnd) == 0)
            {
                ++wCount;
            }
        }
        return wCount;
    }

    TEST_F(ModbusRtuDriverLineTest, DroppedLineIsReopenedWithABoundedBackOffAndLoggedOnceEachWay)
    {
        // Back-to-back cycles: a cycle that did not wait for the next attempt would show at once.
        ReopenOnLink([](auto& arSettings) {
            arSettings.mCyclePeriodMs = 0;
            arSettings.mReopenFirstMs = 5;
            arSettings.mReopenMaxMs = 40;
        });
        RequestReads(2);
        Activate();
        WaitUntilAllRight();
        StandIn::ClearLog();
        const auto wBefore = mpDriver->GetLineStatistics();
        const auto wDropped = Clock::now();
        mpSimulator->DropLine();
        ASSERT_TRUE(Eventually([&] { return mpDriver->GetLineStatistics().mLineLosses > wBefore.mLineLosses; }));
        // Once the cycle the loss came in has ended, nothing more is written while the line is down.
        ASSERT_TRUE(mpDriver->WaitForCycles(mpDriver->CompletedCycles() + 1, std::chrono::seconds(10)));
        const auto wLost = mpDriver->GetLineStatistics();
        ASSERT_TRUE(Eventually([&] { return mpDriver->GetLineStatistics().mReopenAttempts >= wLost.mReopenAttempts + 5; }));
        const auto wDown = mpDriver->GetLineStatistics();
        const auto wElapsed = Clock::now() - wDropped;
        EXPECT_EQ(wDown.mLineLosses - wBefore.mLineLosses, 1U);
        EXPECT_LE(wDown.mReopenAttempts - wBefore.mReopenAttempts, MostAttempts(wElapsed));
        // One cycle per attempt (and one whose attempt came just before wLost), none back to back.
        EXPECT_LE(wDown.mCycles - wLost.mCycles, wDown.mReopenAttempts - wLost.mReopenAttempts + 1);
        EXPECT_EQ(wDown.mTransactions, wLost.mTransactions);

        std::string wError;
        ASSERT_TRUE(mpSimulator->RestoreLine(wError)) << wError;
        for (auto& wpRead : mReads)
        {
            ASSERT_TRUE(wpRead->WaitFor([](const auto& arAnswers) { return LastAnswerIs(arAnswers, ErrorType::NO_ERROR); }));
        }
        ASSERT_TRUE(mpDriver->WaitForCycles(mpDriver->CompletedCycles() + 2, std::chrono::seconds(10)));
        mpDriver->Stop();

        const std::string wLine = "Serial line " + mpSimulator->LinkPath();
        EXPECT_EQ(CountLog(StandIn::LOG_ERROR, wLine + " lost (", "); reopening it."), 1U);
        EXPECT_EQ(CountLog(StandIn::LOG_INFORMATION, wLine + " is back (attempt ", ")."), 1U);
        EXPECT_EQ(mpDriver->GetLineStatistics().mLineLosses - wBefore.mLineLosses, 1U);
        // Right, then refused while the line is down, then right from the first cycle on the reopened line.
        for (size_t wIndex = 0; wIndex < mReads.size(); ++wIndex)
        {
            std::vector<ErrorType> wPhases;
            for (const auto& wAnswer : mReads[wIndex]->Answers())
            {
                if (wPhases.empty() || wPhases.back() != wAnswer.mError)
                {
                    wPhases.push_back(wAnswer.mError);
                }
                if (wAnswer.mError == ErrorType::NO_ERROR)
                {
                    EXPECT_EQ(wAnswer.mBytes, BytesOf(static_cast<std::uint16_t>(100 + wIndex)));
                }
            }
            EXPECT_EQ(wPhases, (std::vector<ErrorType>{ErrorType::NO_ERROR, ErrorType::CONNECTION_NOT_OPEN, ErrorType::NO_ERROR}))
                << "register " << 100 + wIndex;
        }
    }

    TEST_F(ModbusRtuDriverLineTest, StopWhileTheLineIsDownLeavesItToTheNextActivate)
    {
        ReopenOnLink([](auto& arSettings) {
            arSettings.mReopenFirstMs = 5;
            arSettings.mReopenMaxMs = 5;
        });
        RequestReads(1);
        Activate();
        WaitUntilAllRight();
        mpSimulator->DropLine();
        ASSERT_TRUE(
            mReads[0]->WaitFor([](const auto& arAnswers) { return LastAnswerIs(arAnswers, ErrorType::CONNECTION_NOT_OPEN); }));
        mpDriver->Stop();
        std::string wError;
        ASSERT_TRUE(mpSimulator->RestoreLine(wError)) << wError;
        EXPECT_EQ(mpDriver->Activate(), ErrorType::NO_ERROR); // the polling thread reopens it
        WaitUntilAllRight();
    }

    // A stop during each long wait: for a reply, for a quiet line after a broken reply, and for
    // the next attempt to reopen a lost line. Every wait would last 10 s.
    enum eStopDuring
    {
        STOP_AWAITING_REPLY,
        STOP_AWAITING_QUIET,
        STOP_AWAITING_REOPEN
    };

    struct sStopCase
    {
        const char* mName;
        eStopDuring mDuring;
    };

    class ModbusRtuDriverStopTest : public LineFixture, public ::testing::WithParamInterface<sStopCase>
    {
    };

    TEST_P(ModbusRtuDriverStopTest, StopEndsTheWaitAtOnceAndACutReadGetsNoAnswer)
    {
        ReopenOnLink([](auto& arSettings) {
            arSettings.mResponseTimeoutMs = 10000;
            arSettings.mReopenFirstMs = 10000;
        });
        RequestReads(1);
        RecordingRead& wRead = *mReads[0];
        size_t wAnswers = 0;
        switch (GetParam().mDuring)
        {
        case STOP_AWAITING_REPLY:
            mpSimulator->SetSilent(true);
            Activate();
            ASSERT_TRUE(Eventually([&] { return !mpSimulator->Transactions().empty(); }));
            break;
        case STOP_AWAITING_QUIET:
            mpSimulator->SetReplyFault({ModbusSlaveSimulator::REPLY_HALF, 100, 0, 1}); // then 20 ms of byte timeout
            Activate();
            ASSERT_TRUE(wRead.WaitFor([](const auto& arAnswers) { return LastAnswerIs(arAnswers, ErrorType::FRAME_ERROR); }));
            wAnswers = 1;
            break;
        case STOP_AWAITING_REOPEN:
            Activate();
            WaitUntilAllRight();
            mpSimulator->DropLine();
            ASSERT_TRUE(
                wRead.WaitFor([](const auto& arAnswers) { return LastAnswerIs(arAnswers, ErrorType::CONNECTION_NOT_OPEN); }));
            wAnswers = wRead.Answers().size();
            break;
        }
        const auto wStart = Clock::now();
        mpDriver->Stop();
        // Far below the 10 s it would wait, and far above what waking the thread takes.
        EXPECT_LT(Clock::now() - wStart, std::chrono::seconds(5));
        EXPECT_EQ(wRead.Answers().size(), wAnswers);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);
    }

    const sStopCase gscStopCases[] = {
        {"AwaitingReply", STOP_AWAITING_REPLY},
        {"AwaitingQuietLine", STOP_AWAITING_QUIET},
        {"AwaitingReopen", STOP_AWAITING_REOPEN},
    };
    INSTANTIATE_TEST_SUITE_P(Stops, ModbusRtuDriverStopTest, ::testing::ValuesIn(gscStopCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });
} // namespace
