// The stand-in Modbus RTU driver against the simulated slave: identifiers, answers, errors,
// scheduling, time broadcast and refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Bounded.h"
#include "DriverFixture.h"

namespace
{
    using namespace ExtensionModule;
    using StandIn::ModbusRtuDriver;
    using StandIn::WireTime;
    using TestHost::DriverFixture;
    using TestHost::RecordingRead;
    using ErrorType = eFieldbusErrorType;

    using ModbusRtuDriverTest = DriverFixture;

    TEST_F(ModbusRtuDriverTest, NamesItselfMODBUSRTU)
    {
        EXPECT_EQ(mpDriver->GetName(), "MODBUSRTU");
        EXPECT_EQ(mpDriver->GetCurrentSettings().GetName(), "MODBUSRTU");
    }

    // Five reads stay registered while a sixth container is registered and removed over and over.
    // No call to Activate is made, so identifiers and the active count must come from Request
    // alone.
    TEST_F(ModbusRtuDriverTest, IdentifiersAreSetBeforeRequestReturnsAndUniqueWithin16Bits)
    {
        std::vector<std::unique_ptr<RecordingRead>> wReads;
        std::set<std::uint64_t> wIds;
        for (int wIndex = 0; wIndex < 5; ++wIndex)
        {
            // Request receives the address of mContainer. Holding each read through a pointer
            // keeps that address fixed when the vector grows and moves its elements.
            wReads.push_back(std::make_unique<RecordingRead>(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1"));
            ASSERT_EQ(mpDriver->Request(&wReads.back()->mContainer), ErrorType::NO_ERROR);
            const std::uint64_t wId = wReads.back()->mContainer.GetFieldbusRequestId();
            EXPECT_GE(wId, 1U);
            EXPECT_LE(wId, 0xFFFFU);
            wIds.insert(wId);
        }
        // The set drops duplicates, so a size of five proves that the five identifiers differ.
        EXPECT_EQ(wIds.size(), 5U);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 5);

        // Identifiers wrap within 16 bits and skip the ones still live.
        RecordingRead wChurn(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        // 70000 rounds are more than the 65535 values from 1 to 0xFFFF, so identifiers must be
        // reused along the way. A driver that reused them blindly would hand out one of the five
        // in wIds.
        for (int wRound = 0; wRound < 70000; ++wRound)
        {
            // The end of the previous round left the type at MODBUS_REQ_REMOVE, so it has to be
            // set back before the same container can be registered again.
            wChurn.mContainer.SetContainerRequestType(MODBUS_REQ_DATA_CYCLIC_READ);
            ASSERT_EQ(mpDriver->Request(&wChurn.mContainer), ErrorType::NO_ERROR);
            const std::uint64_t wId = wChurn.mContainer.GetFieldbusRequestId();
            ASSERT_GE(wId, 1U);
            ASSERT_LE(wId, 0xFFFFU);
            // ASSERT ends the test at the first clash; EXPECT would let the loop run on and could
            // repeat the message thousands of times.
            ASSERT_EQ(wIds.count(wId), 0U) << "round " << wRound;
            wChurn.mContainer.SetContainerRequestType(MODBUS_REQ_REMOVE);
            ASSERT_EQ(mpDriver->Request(&wChurn.mContainer), ErrorType::NO_ERROR);
        }
        for (auto& wRead : wReads)
        {
            // Removal is a Request too: the same container is sent again with its type changed,
            // and the active count must then fall from 5 to 0.
            wRead->mContainer.SetContainerRequestType(MODBUS_REQ_REMOVE);
            EXPECT_EQ(mpDriver->Request(&wRead->mContainer), ErrorType::NO_ERROR);
        }
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
    }

    TEST_F(ModbusRtuDriverTest, AnswerIsErrorThenTwoBytesPerRegisterHighByteFirstThenCallbackOnThePollingThread)
    {
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "3");
        // Atomic because the test thread writes it while the answer hook reads it on the polling
        // thread.
        std::atomic<bool> wReturned{false};
        wRead.mOnAnswer = [&] { EXPECT_TRUE(wReturned.load()) << "answered before Request returned"; };
        // Polling already runs when the request is made, which is the case in which an answer
        // could overtake the return of Request. The hook has to be in place before this point.
        Activate();
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        wReturned = true;
        ASSERT_TRUE(wRead.WaitForAnswers(1));
        const auto wAnswer = wRead.Answers().front();
        EXPECT_EQ(wAnswer.mError, ErrorType::NO_ERROR);
        // Registers 100..102 hold 0x1000, 0x1001, 0x1002.
        EXPECT_EQ(wAnswer.mBytes, (std::vector<std::uint8_t>{0x10, 0x00, 0x10, 0x01, 0x10, 0x02}));
        EXPECT_NE(wAnswer.mThread, std::this_thread::get_id());
        Remove(wRead);
    }

    TEST_F(ModbusRtuDriverTest, WordOrderParameterIsAppliedByTheContainerNotTheDriver)
    {
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "2");
        wRead.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "1");
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        Activate();
        ASSERT_TRUE(wRead.WaitForAnswers(1));
        // Registers 100 and 101 hold 0x1000 and 0x1001, which in plain order would be 10 00 10 01.
        // With the parameter the two registers change places, while the bytes inside each stay
        // high byte first.
        EXPECT_EQ(wRead.Answers().front().mBytes, (std::vector<std::uint8_t>{0x10, 0x01, 0x10, 0x00}));
        Remove(wRead);
    }

    TEST_F(ModbusRtuDriverTest, ReadWithoutLengthReadsOneRegister)
    {
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "105", "");
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        Activate();
        ASSERT_TRUE(wRead.WaitForAnswers(1));
        // Two bytes are one register. The sound registers read in these tests hold 0x1000 plus
        // their distance from 100, so 105 gives 0x1005.
        EXPECT_EQ(wRead.Answers().front().mBytes, (std::vector<std::uint8_t>{0x10, 0x05}));
        Remove(wRead);
    }

    // One row of the fault table. The address is text because RecordingRead takes its request
    // parameters as text, and mName becomes part of the test name, so it must be unique and made
    // of letters, digits or underscores.
    struct sFaultCase
    {
        const char* mName;
        const char* mAddress;
        ErrorType mError;
    };

    // Joining the fixture with the parameter interface gives each row its own fixture object, so a
    // fault in one row leaves no driver state behind for the next.
    class ModbusRtuDriverFaultTest : public DriverFixture, public ::testing::WithParamInterface<sFaultCase>
    {
    };

    // The faulty read and a sound one share the same cycles, so the test sees both the error of
    // the first and any harm it does to the second.
    TEST_P(ModbusRtuDriverFaultTest, FaultGivesItsErrorWithoutBytesAndLaterReadsStillWork)
    {
        RecordingRead wFaulty(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", GetParam().mAddress, "2");
        RecordingRead wSound(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        ASSERT_EQ(mpDriver->Request(&wFaulty.mContainer), ErrorType::NO_ERROR);
        ASSERT_EQ(mpDriver->Request(&wSound.mContainer), ErrorType::NO_ERROR);
        Activate();
        // A second answer shows that a failed cyclic read stays registered and is asked again,
        // instead of being dropped after its first error.
        ASSERT_TRUE(wFaulty.WaitForAnswers(2));
        ASSERT_TRUE(wSound.WaitForAnswers(2));
        for (const auto& wAnswer : wFaulty.Answers())
        {
            EXPECT_EQ(wAnswer.mError, GetParam().mError);
            EXPECT_TRUE(wAnswer.mBytes.empty());
        }
        for (const auto& wAnswer : wSound.Answers())
        {
            EXPECT_EQ(wAnswer.mError, ErrorType::NO_ERROR);
            // Checking the bytes as well as the error catches remains of a faulty reply that slip
            // into the read that follows it.
            EXPECT_EQ(wAnswer.mBytes, (std::vector<std::uint8_t>{0x10, 0x00}));
        }
        Remove(wFaulty);
        Remove(wSound);
    }

    // The test reads two registers from each address, which is how 109 reaches the undefined 110.
    // No reply at all gives TIMEOUT_ERROR, while an exception reply, though well formed, gives
    // FRAME_ERROR.
    const sFaultCase gscFaultCases[] = {
        {"UnansweredRegister", "300", ErrorType::TIMEOUT_ERROR}, // the map leaves 300 unanswered
        {"ExceptionRegister", "400", ErrorType::FRAME_ERROR},    // the map answers 400 with exception 02
        {"UndefinedRegister", "5000", ErrorType::FRAME_ERROR},   // not in the map: exception 02
        {"PartlyUndefined", "109", ErrorType::FRAME_ERROR},      // 109 is defined, 110 is not
    };
    // The last argument names each test after its row, so a failure shows up as, for example,
    // .../UnansweredRegister instead of a bare index.
    INSTANTIATE_TEST_SUITE_P(Faults, ModbusRtuDriverFaultTest, ::testing::ValuesIn(gscFaultCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });

    TEST_F(ModbusRtuDriverTest, SilentDeviceTimesOutAndRecoversWhenItAnswersAgain)
    {
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        Activate();
        // The first answer also makes sure that the list is not empty, which the calls to back()
        // in the predicates below need.
        ASSERT_TRUE(wRead.WaitForAnswers(1));
        mpSimulator->SetSilent(true);
        ASSERT_TRUE(wRead.WaitFor([](const auto& arAnswers) { return arAnswers.back().mError == ErrorType::TIMEOUT_ERROR; }));
        mpSimulator->SetSilent(false);
        // The newest answer is a timeout when this wait begins, so it can be met only by a read
        // that succeeded after the device came back.
        ASSERT_TRUE(wRead.WaitFor([](const auto& arAnswers) { return arAnswers.back().mError == ErrorType::NO_ERROR; }));
        EXPECT_EQ(wRead.Answers().back().mBytes, (std::vector<std::uint8_t>{0x10, 0x00}));
        // How many cycles fall into the silent stretch depends on timing, so a lower bound is all
        // that can be checked.
        EXPECT_GE(mpDriver->GetLineStatistics().mTimeouts, 1U);
        Remove(wRead);
    }

    TEST_F(ModbusRtuDriverTest, WrongSlaveAddressTimesOut)
    {
        // Slave 2 is a legal address, so Request accepts the read. The mistake shows only on the
        // line, where a slave that does not exist looks the same as one that stays silent.
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "2", "100", "1"); // the simulator is slave 1
        RecordingRead wSound(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "101", "1");
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        ASSERT_EQ(mpDriver->Request(&wSound.mContainer), ErrorType::NO_ERROR);
        Activate();
        ASSERT_TRUE(wRead.WaitForAnswers(2));
        ASSERT_TRUE(wSound.WaitForAnswers(2));
        EXPECT_EQ(wRead.Answers().back().mError, ErrorType::TIMEOUT_ERROR);
        EXPECT_EQ(wSound.Answers().back().mError, ErrorType::NO_ERROR);
        Remove(wRead);
        Remove(wSound);
    }

    TEST_F(ModbusRtuDriverTest, LongTimeReadRunsOncePerCycleTimeCyclicReadEveryCycle)
    {
        RecordingRead wCyclic(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        RecordingRead wSetting(*mpDriver, MODBUS_REQ_DATA_LONG_TIME_READ, "1", "101", "1");
        // The wait below lasts at most 5 seconds, far less than 600, so this read falls due once
        // in the whole test. The cycle time of 0 further down makes a read due in every cycle.
        wSetting.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600");
        RecordingRead wEveryCycle(*mpDriver, MODBUS_REQ_DATA_LONG_TIME_READ, "1", "102", "1");
        wEveryCycle.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "0");
        for (auto* wpRead : {&wCyclic, &wSetting, &wEveryCycle})
        {
            ASSERT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
        }
        // A read that missed the first cycle would have fewer answers than there are cycles, and
        // the equal counts below would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // past the settling time
        Activate();
        ASSERT_TRUE(mpDriver->WaitForCycles(5, std::chrono::seconds(5)));
        // WaitForCycles promises at least five cycles, and more may follow. Stopping first keeps
        // the cycle count and the answer lists still, so that they can be compared exactly.
        mpDriver->Stop();
        const auto wCycles = mpDriver->CompletedCycles();
        EXPECT_EQ(wCyclic.Answers().size(), wCycles);
        EXPECT_EQ(wEveryCycle.Answers().size(), wCycles);
        EXPECT_EQ(wSetting.Answers().size(), 1U);
        for (auto* wpRead : {&wCyclic, &wSetting, &wEveryCycle})
        {
            Remove(*wpRead);
        }
    }

    TEST_F(ModbusRtuDriverTest, FailedLongTimeReadIsReadAgainNextCycleThenRestsForItsCycleTime)
    {
        // Its first reply is cut in half; nothing is known of the setting until a reply comes whole.
        mpSimulator->SetReplyFault({StandIn::ModbusSlaveSimulator::REPLY_HALF, 105, 0, 1});
        RecordingRead wSetting(*mpDriver, MODBUS_REQ_DATA_LONG_TIME_READ, "1", "105", "1");
        wSetting.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600");
        RecordingRead wCyclic(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        ASSERT_EQ(mpDriver->Request(&wSetting.mContainer), ErrorType::NO_ERROR);
        ASSERT_EQ(mpDriver->Request(&wCyclic.mContainer), ErrorType::NO_ERROR);
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // past the settling time
        Activate();
        ASSERT_TRUE(mpDriver->WaitForCycles(5, std::chrono::seconds(5)));
        mpDriver->Stop();
        const auto wAnswers = wSetting.Answers();
        // Two answers is the telling number. Had the broken reply counted as a read, there would
        // be one answer and then 600 seconds of rest; had the good one not started the rest, there
        // would be one per cycle, five or more.
        ASSERT_EQ(wAnswers.size(), 2U);
        EXPECT_EQ(wAnswers[0].mError, ErrorType::FRAME_ERROR); // cycle 1
        EXPECT_EQ(wAnswers[1].mError, ErrorType::NO_ERROR);    // cycle 2
        EXPECT_EQ(wAnswers[1].mBytes, (std::vector<std::uint8_t>{0x10, 0x05}));
        // The broken reply and the extra read of the setting must not cost the cyclic read a turn.
        EXPECT_EQ(wCyclic.Answers().size(), mpDriver->CompletedCycles());
        Remove(wSetting);
        Remove(wCyclic);
    }

    TEST_F(ModbusRtuDriverTest, ReadsOfOneCycleGoOutByPriorityLowestNumberFirst)
    {
        RecordingRead wLow(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        wLow.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, "5");
        RecordingRead wHigh(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "101", "1");
        wHigh.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, "1");
        RecordingRead wMiddle(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "102", "1");
        wMiddle.mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, "3");
        RecordingRead wNone(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "103", "1"); // no priority: last
        // The requests go in as 103, 100, 101, 102, which is neither priority order nor address
        // order, so a driver that kept either the order of arrival or that of addresses would
        // fail.
        for (auto* wpRead : {&wNone, &wLow, &wHigh, &wMiddle})
        {
            ASSERT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
        }
        // The order is checked from the very first transaction, so the four reads must all take
        // part in cycle 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Activate();
        ASSERT_TRUE(mpDriver->WaitForCycles(2, std::chrono::seconds(5)));
        mpDriver->Stop();
        const auto wTransactions = mpSimulator->Transactions();
        // Four reads in two cycles make eight transactions; more may have gone out before the stop
        // took hold.
        ASSERT_GE(wTransactions.size(), 8U);
        std::vector<std::uint16_t> wOrder;
        for (size_t wIndex = 0; wIndex < 8; ++wIndex)
        {
            wOrder.push_back(wTransactions[wIndex].mAddress);
        }
        // Priorities 1, 3 and 5 belong to 101, 102 and 100, and 103 has none. The second group of
        // four shows that the order holds in the next cycle as well.
        EXPECT_EQ(wOrder, (std::vector<std::uint16_t>{101, 102, 100, 103, 101, 102, 100, 103}));
        for (auto* wpRead : {&wNone, &wLow, &wHigh, &wMiddle})
        {
            Remove(*wpRead);
        }
    }

    TEST_F(ModbusRtuDriverTest, StopInTheMiddleOfATransactionCountsItButNeitherTheCycleNorAnAnswer)
    {
        // Back to back cycles, and a timeout long enough for the stop to come while cycle 2 waits in it.
        mpDriver.reset();
        mSettings.mCyclePeriodMs = 0;
        mSettings.mResponseTimeoutMs = 500;
        // The settings go in through the constructor, so changing them takes a new driver, and the
        // test has to open that one itself.
        mpDriver = std::make_unique<ModbusRtuDriver>(mSettings);
        std::string wError;
        ASSERT_TRUE(mpDriver->Open(wError)) << wError;
        RecordingRead wFirst(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        RecordingRead wSecond(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "101", "1");
        ASSERT_EQ(mpDriver->Request(&wFirst.mContainer), ErrorType::NO_ERROR);
        ASSERT_EQ(mpDriver->Request(&wSecond.mContainer), ErrorType::NO_ERROR);
        std::mutex wMutex;
        std::vector<std::uint64_t> wReported;
        StandIn::ModbusSlaveSimulator* wpSimulator = mpSimulator.get();
        // The observer runs between cycles. Cycle 1 reads 100 and 101 with success, the observer
        // then silences 100, and cycle 2 gets stuck on its first read. It must be set before
        // Activate so as not to miss cycle 1.
        mpDriver->SetCycleObserver([&](const StandIn::sCycleReport& arReport) {
            {
                // The inner block releases wMutex before the simulator is called, so the two never
                // hold each other up.
                std::lock_guard<std::mutex> wLock(wMutex);
                wReported.push_back(arReport.mCycle);
            }
            wpSimulator->SetUnanswered(100, true); // the first read of cycle 2 gets no reply
        });
        Activate();
        TestSupport::Eventually([&] { return mpSimulator->Transactions().size() >= 3; });
        // Exactly three, because a fourth transaction would mean that the 500 ms had run out and
        // cycle 2 had moved on to 101, too late for the stop this test is about.
        ASSERT_EQ(mpSimulator->Transactions().size(), 3U); // cycle 1's two reads and cycle 2's first
        // The stop must also come before wMutex and wReported leave scope, since the observer
        // refers to both.
        mpDriver->Stop();

        EXPECT_EQ(mpDriver->CompletedCycles(), 1U);
        const auto wStatistics = mpDriver->GetLineStatistics();
        EXPECT_EQ(wStatistics.mCycles, 1U);
        // The counters need not add up: three requests were sent and two answered, and the third
        // is neither answered nor timed out.
        EXPECT_EQ(wStatistics.mTransactions, 3U);
        EXPECT_EQ(wStatistics.mAnswered, 2U);
        EXPECT_EQ(wStatistics.mTimeouts, 0U); // the stop cut the wait for the reply short
        {
            std::lock_guard<std::mutex> wLock(wMutex);
            EXPECT_EQ(wReported, (std::vector<std::uint64_t>{1}));
        }
        EXPECT_EQ(wFirst.Answers().size(), 1U);  // nothing is known of the cut transaction's answer
        EXPECT_EQ(wSecond.Answers().size(), 1U); // the stop came before its read in cycle 2
        // Still three, so nothing more was sent once Stop had been called.
        EXPECT_EQ(mpSimulator->Transactions().size(), 3U);
        Remove(wFirst);
        Remove(wSecond);
    }

    TEST_F(ModbusRtuDriverTest, SimulatorWithoutRecordingStillCountsWhatItServed)
    {
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        // Switched off before polling starts, so that not even the first transaction is recorded.
        mpSimulator->SetRecording(false);
        Activate();
        ASSERT_TRUE(mpDriver->WaitForCycles(3, std::chrono::seconds(5)));
        mpDriver->Stop();
        // Read while polling is stopped, so it marks exactly where the unrecorded part ends. The
        // difference taken further down relies on this.
        const std::uint64_t wServed = mpSimulator->ServedCount();
        EXPECT_EQ(wServed, mpDriver->GetLineStatistics().mAnswered);
        EXPECT_GE(wServed, 3U);
        EXPECT_TRUE(mpSimulator->Transactions().empty());

        mpSimulator->SetRecording(true);
        Activate();
        // The target is set relative to the cycles already completed, so two new ones have to run
        // with recording on. The read was not requested again: it stays registered across Stop and
        // Activate.
        ASSERT_TRUE(mpDriver->WaitForCycles(mpDriver->CompletedCycles() + 2, std::chrono::seconds(5)));
        mpDriver->Stop();
        const auto wTransactions = mpSimulator->Transactions();
        EXPECT_EQ(wTransactions.size(), mpSimulator->ServedCount() - wServed);
        EXPECT_GE(wTransactions.size(), 2U);
        for (const auto& wTransaction : wTransactions)
        {
            EXPECT_EQ(wTransaction.mAddress, 100);
            EXPECT_TRUE(wTransaction.mAnswered);
        }
        Remove(wRead);
    }

    // One row of the refusal table: the request type and its parameters as text, and the error
    // that Request itself must return.
    struct sRefusalCase
    {
        const char* mName;
        eModbusContainerRequestType mType;
        const char* mSlave;
        const char* mAddress;
        const char* mLength;
        ErrorType mError;
    };

    class ModbusRtuDriverRefusalTest : public DriverFixture, public ::testing::WithParamInterface<sRefusalCase>
    {
    };

    TEST_P(ModbusRtuDriverRefusalTest, RefusedContainerIsLeftUntouchedAndNeverCalledBack)
    {
        const auto& wCase = GetParam();
        RecordingRead wRead(*mpDriver, wCase.mType, wCase.mSlave, wCase.mAddress, wCase.mLength);
        // Polling runs before the request is made, so a container that was taken in by mistake
        // would really be read.
        Activate();
        EXPECT_EQ(mpDriver->Request(&wRead.mContainer), wCase.mError);
        // Accepted requests get identifiers from 1 upwards, so 0 shows that none was given out.
        EXPECT_EQ(wRead.mContainer.GetFieldbusRequestId(), 0U);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
        // Two further cycles give a wrongly accepted read the time to be answered; without them
        // the empty list below would prove little. No Remove follows, as nothing was registered.
        ASSERT_TRUE(mpDriver->WaitForCycles(mpDriver->CompletedCycles() + 2, std::chrono::seconds(5)));
        EXPECT_TRUE(wRead.Answers().empty());
    }

    // An empty text stands for a missing parameter.
    const sRefusalCase gscRefusalCases[] = {
        {"NoSlave", MODBUS_REQ_DATA_CYCLIC_READ, "", "100", "1", ErrorType::BAD_PARAMETERS},
        {"BroadcastSlave", MODBUS_REQ_DATA_CYCLIC_READ, "0", "100", "1", ErrorType::BAD_PARAMETERS},
        {"Slave248", MODBUS_REQ_DATA_CYCLIC_READ, "248", "100", "1", ErrorType::BAD_PARAMETERS},
        {"SlaveNotANumber", MODBUS_REQ_DATA_CYCLIC_READ, "1a", "100", "1", ErrorType::BAD_PARAMETERS},
        {"NoAddress", MODBUS_REQ_DATA_CYCLIC_READ, "1", "", "1", ErrorType::BAD_PARAMETERS},
        {"Address65536", MODBUS_REQ_DATA_CYCLIC_READ, "1", "65536", "1", ErrorType::BAD_PARAMETERS},
        {"NegativeAddress", MODBUS_REQ_DATA_CYCLIC_READ, "1", "-1", "1", ErrorType::BAD_PARAMETERS},
        {"LengthZero", MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "0", ErrorType::BAD_PARAMETERS},
        {"Length126", MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "126", ErrorType::BAD_PARAMETERS},
        {"PastLastRegister", MODBUS_REQ_DATA_CYCLIC_READ, "1", "65535", "2", ErrorType::BAD_PARAMETERS},
        {"InstantaneousWrite", MODBUS_REQ_DATA_INSTANTANEOUS_WRITE, "1", "100", "1", ErrorType::NOT_SUPPORTED},
        {"DiagnosticRead", MODBUS_REQ_DIAG_READ, "1", "100", "1", ErrorType::NOT_SUPPORTED},
        {"RemovalOfUnknown", MODBUS_REQ_REMOVE, "1", "100", "1", ErrorType::BAD_PARAMETERS},
    };
    // Many rows sit just outside a limit: slaves run from 1 to 247 and a read takes 1 to 125
    // registers. In PastLastRegister both values are legal alone, but 65535 with length 2 would
    // reach register 65536. The two NOT_SUPPORTED rows carry good parameters, so their type alone
    // is refused.
    INSTANTIATE_TEST_SUITE_P(Refusals, ModbusRtuDriverRefusalTest, ::testing::ValuesIn(gscRefusalCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });

    TEST_F(ModbusRtuDriverTest, SameContainerTwiceAndForeignContainersAreRefused)
    {
        RecordingRead wRead(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "1");
        ASSERT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::NO_ERROR);
        const auto wId = wRead.mContainer.GetFieldbusRequestId();
        // The second request must fail without touching the first: the container keeps its
        // identifier and the read is still counted once.
        EXPECT_EQ(mpDriver->Request(&wRead.mContainer), ErrorType::BAD_PARAMETERS);
        EXPECT_EQ(wRead.mContainer.GetFieldbusRequestId(), wId);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);

        // Implements the interface that Request accepts without being a ModbusContainer, so the
        // driver has to notice the difference at run time.
        class ForeignContainer : public IContainer
        {
        public:
            void ResultCallback() override {}
            void FlushMe() override {}
        } wForeign;
        EXPECT_EQ(mpDriver->Request(&wForeign), ErrorType::NOT_SUPPORTED);
        EXPECT_EQ(mpDriver->Request(nullptr), ErrorType::NOT_SUPPORTED);
        Remove(wRead);
    }

    TEST_F(ModbusRtuDriverTest, TimeSynchronisationBroadcastsUtcTimeToSlaveZeroAndOwnsTheContainer)
    {
        // 2024-02-29 13:45:30 UTC
        mpDriver->SetClock([] { return std::int64_t(1709214330); });
        // The accepted request hands the container over to the driver, so the test keeps no
        // pointer and must not delete it.
        ASSERT_EQ(mpDriver->Request(new ModbusContainer(MODBUS_REQ_BROADCAST_TIME_SYNC, nullptr)), ErrorType::NO_ERROR);
        Activate();
        ASSERT_TRUE(mpDriver->WaitForCycles(2, std::chrono::seconds(5)));
        mpDriver->Stop();
        const auto wTransactions = mpSimulator->Transactions();
        ASSERT_FALSE(wTransactions.empty());
        EXPECT_EQ(wTransactions.front().mSlave, 0);
        // Function 0x10 writes several registers in one frame, so the six parts of the time arrive
        // together.
        EXPECT_EQ(wTransactions.front().mFunction, 0x10);
        EXPECT_EQ(wTransactions.front().mAddress, 0xFF00);
        EXPECT_EQ(wTransactions.front().mCount, 6);
        // Year, month, day, hour, minute and second, one register each from 0xFF00 to 0xFF05. The
        // date is a leap day, so a conversion that forgot leap years would come out as 1 March.
        const std::uint16_t wExpected[6] = {2024, 2, 29, 13, 45, 30};
        for (std::uint16_t wIndex = 0; wIndex < 6; ++wIndex)
        {
            // Adding to 0xFF00 gives an int, so the sum is cast back to the 16 bits of a register
            // address.
            EXPECT_EQ(mpSimulator->GetRegister(static_cast<std::uint16_t>(0xFF00 + wIndex)), wExpected[wIndex])
                << "register " << wIndex;
        }
        EXPECT_EQ(mpDriver->GetLineStatistics().mBroadcasts, 1U); // once per period, not once per cycle
        EXPECT_EQ(mpSimulator->ServedCount(), 0U);                // nobody answers a broadcast

        // Unlike the synchronisation request, the removal stays with its caller: it lives on the
        // stack and is sent twice.
        ModbusContainer wRemoval(MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC, nullptr);
        EXPECT_EQ(mpDriver->Request(&wRemoval), ErrorType::NO_ERROR);
        EXPECT_EQ(mpDriver->Request(&wRemoval), ErrorType::NO_ERROR); // nothing left to end: still accepted
    }

    // A read request is 8 characters: slave, function, two of address, two of count, two of
    // checksum. Its reply is 5 plus two per register, and a broadcast write 9 plus two per
    // register, hence 21 for six.
    TEST(WireTimeTest, FramesAtElevenBitsACharacterWithThreeAndAHalfCharactersOfSilence)
    {
        // 19200 baud: 8 request characters = 88 bits = 4583.3 us -> 4584; silence 38.5 bits = 2005.2 us -> 2006;
        // reply of 5 registers = 15 characters = 165 bits = 8593.75 us -> 8594.
        EXPECT_EQ(WireTime::CharactersUs(19200, 8), 4584U);
        EXPECT_EQ(WireTime::SilenceUs(19200), 2006U);
        // Each part is rounded up by itself before adding, which gives 17190 us here. Rounding
        // only the total of 330 bits would give 17188, so the order of rounding matters to the
        // exact comparison.
        EXPECT_EQ(WireTime::ReadTransactionUs(19200, 5), 4584U + 2006U + 8594U + 2006U);
        // 9600 baud, one register: 88 bits = 9166.7 -> 9167; 77 bits = 8020.8 -> 8021; silence 4010.4 -> 4011.
        EXPECT_EQ(WireTime::ReadTransactionUs(9600, 1), 9167U + 4011U + 8021U + 4011U);
        // Above 19200 baud the silence is fixed: 115200 baud, 8 characters = 764 us, 7 = 669 us.
        EXPECT_EQ(WireTime::SilenceUs(115200), 1750U);
        // Three and a half characters at this speed would last only about 335 us, so the fixed
        // silence makes up most of the total of 4933 us.
        EXPECT_EQ(WireTime::ReadTransactionUs(115200, 1), 764U + 1750U + 669U + 1750U);
        // Unanswered: the request, then the whole response timeout.
        EXPECT_EQ(WireTime::UnansweredReadUs(19200, 40), 4584U + 40000U);
        // Broadcast of six registers: 21 characters = 231 bits = 12031.25 us -> 12032, then silence.
        EXPECT_EQ(WireTime::BroadcastWriteUs(19200, 6), 12032U + 2006U);
    }

    TEST_F(ModbusRtuDriverTest, CycleReportModelsBusTimeFromFrameSizes)
    {
        RecordingRead wFive(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "100", "5");
        RecordingRead wOne(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "105", "1");
        RecordingRead wLost(*mpDriver, MODBUS_REQ_DATA_CYCLIC_READ, "1", "300", "1");
        for (auto* wpRead : {&wFive, &wOne, &wLost})
        {
            ASSERT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::mutex wMutex;
        std::vector<StandIn::sCycleReport> wReports;
        // The report is copied under the lock, because the observer runs while the test thread is
        // waiting elsewhere.
        mpDriver->SetCycleObserver([&](const StandIn::sCycleReport& arReport) {
            std::lock_guard<std::mutex> wLock(wMutex);
            wReports.push_back(arReport);
        });
        Activate();
        ASSERT_TRUE(mpDriver->WaitForCycles(2, std::chrono::seconds(5)));
        mpDriver->Stop();
        std::lock_guard<std::mutex> wLock(wMutex);
        ASSERT_GE(wReports.size(), 2U);
        // Cycles are numbered from 1, so index 1 holds the report of cycle 2.
        const auto& wReport = wReports[1];
        EXPECT_EQ(wReport.mCycle, 2U);
        EXPECT_EQ(wReport.mTransactions, 3U);
        EXPECT_EQ(wReport.mAnswered, 2U);
        EXPECT_EQ(wReport.mTimeouts, 1U);
        // The unanswered read of register 300 counts as a timeout and not as an error as well.
        EXPECT_EQ(wReport.mErrors, 0U);
        // The time is worked out from frame sizes and not measured, so it can be compared exactly
        // however fast the host is. The lost read adds its request and the whole response timeout.
        EXPECT_EQ(wReport.mModelledBusTimeUs, WireTime::ReadTransactionUs(19200, 5) + WireTime::ReadTransactionUs(19200, 1) +
                                                  WireTime::UnansweredReadUs(19200, mSettings.mResponseTimeoutMs));
        for (auto* wpRead : {&wFive, &wOne, &wLost})
        {
            Remove(*wpRead);
        }
    }

    // Uses plain TEST without the fixture, since a port that cannot be opened needs no simulated
    // slave.
    TEST(ModbusRtuDriverOpenTest, MissingDeviceGivesOneLineReasonWithThePath)
    {
        StandIn::sSerialLineSettings wSettings;
        wSettings.mDevice = "/dev/ovel-no-such-port";
        ModbusRtuDriver wDriver(wSettings);
        std::string wError;
        EXPECT_FALSE(wDriver.Open(wError));
        EXPECT_THAT(wError, ::testing::HasSubstr("/dev/ovel-no-such-port"));
        EXPECT_EQ(wError.find('\n'), std::string::npos);
        // After a failed Open the driver object still takes calls, and both Initialize and
        // Activate report the closed connection instead of starting to poll.
        EXPECT_EQ(wDriver.Initialize(FieldbusSettings(1, "MODBUSRTU")), ErrorType::CONNECTION_NOT_OPEN);
        EXPECT_EQ(wDriver.Activate(), ErrorType::CONNECTION_NOT_OPEN);
    }
} // namespace
