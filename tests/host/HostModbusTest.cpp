// The twenty Modbus product plug-ins loaded by the host and run against the simulated slave
// with the example configuration; a device that stops answering and answers again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "HostFixture.h"
#include "HostRun.h"

namespace
{
    using TestHost::HostFixture;
    using namespace CoreModule;

    // What the example's register map encodes, worked out by hand from its words.
    struct sExpected
    {
        // The id that ValuesOf looks for. Services and settings are told apart by a separate flag,
        // so each has its own list here.
        std::uint16_t mId;
        // First of the consecutive registers that hold the value; word n of mWords is expected at
        // mAddress + n.
        std::uint16_t mAddress;
        std::vector<std::uint16_t> mWords; // as the map holds them
        int mStatus;
        // The number after mask, rank and resolution are applied. It stays 0 in text entries,
        // where ExpectValue compares mText instead.
        double mValue;
        const char* mText; // null for a number
    };

    // The first five entries lie in the register group and arrive with one block read; the other
    // fourteen are read singly, including both bits of register 219. The tests derive their counts
    // from this split, some as fixed numbers such as 17 + 15 + 15 and 59, so a new entry changes
    // those too. The first two entries are also reused by the test with the mixed group.
    const std::vector<sExpected> gscServices = {
        {1, 100, {0x0901}, RAW_DATA_STATUS_VALID, 2305 * 0.1, nullptr},       // U16 2305, resolution 0.1
        {2, 101, {0xFF38}, RAW_DATA_STATUS_VALID, -200 * 0.1, nullptr},       // S16 0xFF38 = -200, resolution 0.1
        {3, 102, {0x0001, 0xE240}, RAW_DATA_STATUS_VALID, 123456.0, nullptr}, // U32 0x0001E240
        {4, 104, {0x449A, 0x5000}, RAW_DATA_STATUS_VALID, 1234.5, nullptr},   // FLOAT32: exponent 0x89 - 127 = 10, 1.2056640625 x
                                                                              // 1024
        {5, 106, {0x1234}, RAW_DATA_STATUS_VALID, 0x34, nullptr},             // U8: low byte of 0x1234
        {6, 200, {0x0041}, RAW_DATA_STATUS_VALID, 65.0, nullptr},             // DCHAR 'A'
        {7, 201, {0xFFFE, 0x7960}, RAW_DATA_STATUS_VALID, -100000.0, nullptr},                    // S32 0xFFFE7960 = -(0x186A0)
        {8, 203, {0x0000, 0x0001, 0x0000, 0x0000}, RAW_DATA_STATUS_VALID, 4294967296.0, nullptr}, // U64 2^32
        {9, 207, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE}, RAW_DATA_STATUS_VALID, -2.0, nullptr},         // S64 -2
        {10, 211, {0x4009, 0x21FB, 0x5444, 0x2D18}, RAW_DATA_STATUS_VALID, 3.141592653589793, nullptr}, // FLOAT64 pi
        {11, 215, {0x00F6}, RAW_DATA_STATUS_VALID, -10.0, nullptr},                                     // S8 0xF6 = -10
        {12, 216, {0x2345, 0x0001}, RAW_DATA_STATUS_VALID, 74565.0, nullptr}, // U32, least significant word first: 0x00012345
        {13, 218, {0xABCD}, RAW_DATA_STATUS_VALID, 0xCD, nullptr},            // 0xABCD masked with 0x00FF
        {14, 219, {0x0004}, RAW_DATA_STATUS_VALID, 1.0, nullptr},             // rank 3: bit 2 of 0x0004 is set
        {15, 219, {0x0004}, RAW_DATA_STATUS_VALID, 0.0, nullptr},             // rank 1: bit 0 of 0x0004 is clear
        {16, 220, {0xFFFF}, RAW_DATA_STATUS_NOT_AVAILABLE, 65535.0, nullptr}, // the not-available value, not scaled
        {17, 221, {0x4361, 0x66E9, 0x2032, 0x3080}, RAW_DATA_STATUS_VALID, 0.0, "Caf\xC3\xA9 20\xE2\x82\xAC"}, // Windows-1252 E9,
                                                                                                               // 80
        {18, 225, {0x0104, 0x0C00}, RAW_DATA_STATUS_VALID, 0.0, "1.4.12"},      // version bytes 1, 4, 12
        {19, 227, {0x0012, 0xD687}, RAW_DATA_STATUS_VALID, 1234567.0, nullptr}, // U32 from the identity card
    };
    // Both are long-time reads: they come in cycle 1 and not again within a test, which is why
    // cycle 1 has two more transactions and two more values than the cycles after it.
    const std::vector<sExpected> gscSettings = {
        {5001, 230, {0x0258}, RAW_DATA_STATUS_VALID, 600.0, nullptr},
        {5007, 231, {0x0001}, RAW_DATA_STATUS_VALID, 1.0, nullptr}, // BRISTOW: any value but 65535 gives 1
    };
    // The register group of the example: registers 100..109, five services.
    constexpr std::uint16_t gscGroupAddress = 100;
    // Longer than the five services need, as they end at register 106. No single value takes more
    // than 4 registers, so a read of 10 can only be the block, and the tests tell the two kinds of
    // read apart by this length.
    constexpr std::uint16_t gscGroupLength = 10;
    // A minimum, not an exact count: without a cycle limit, more cycles may finish before polling
    // stops. Checks on whole runs therefore use "at least", and exact checks look at the first
    // four cycles.
    constexpr std::uint64_t gscCycles = 4;

    // What differs between the products. All of them run the same example configuration with only
    // the plug-in name replaced, so they must decode the registers to the same values.
    struct sProduct
    {
        // Used as the plug-in name in the configuration and, less its last seven characters, as
        // the test's name, so it has to end in "-plugin".
        const char* mDeliverable;
        // Compared exactly, case included, with the plug-in's Name() and with the product given in
        // each value.
        const char* mType;
        bool mGroups;   // hands its register groups to the access layer
        bool mTimeSync; // broadcasts the time
    };

    const sProduct gscProducts[] = {
        {"bristow-plugin", "BRISTOW", true, false},   {"custom-modbus-rtu-plugin", "CUSTOM_MODBUSRTU", true, false},
        {"corbel-plugin", "CORBEL", true, true},      {"dunlin-plugin", "DUNLIN", true, true},
        {"fennel-plugin", "FENNEL", true, false},     {"garnet-plugin", "GARNET", true, false},
        {"hollin-plugin", "HOLLIN", true, false},     {"ivrel-plugin", "IVREL", true, false},
        {"jorvel-plugin", "JORVEL", true, false},     {"kirrin-plugin", "KIRRIN", true, false},
        {"larkspur-plugin", "LARKSPUR", true, false}, {"mistral-plugin", "Mistral", true, false},
        {"nimbus-plugin", "NIMBUS", true, false},     {"orrin-plugin", "ORRIN", true, false},
        {"quenby-plugin", "QUENBY", true, false},     {"rowan-plugin", "ROWAN", true, false},
        {"sorrel-plugin", "SORREL", true, false},     {"wicken-plugin", "WICKEN", true, false},
        {"tansy-plugin", "TANSY", true, false},       {"yarrow-plugin", "YARROW", false, false},
    };

    // Uses only EXPECT checks, so one wrong value does not hide the ones after it. The status is
    // compared in both branches; the number is compared to within a few units in the last place,
    // which absorbs rounding in scaled values such as 2305 * 0.1.
    void ExpectValue(const Host::sValue& arValue, const sExpected& arExpected)
    {
        EXPECT_EQ(arValue.mStatus, arExpected.mStatus) << "id " << arExpected.mId << " cycle " << arValue.mCycle;
        if (arExpected.mText != nullptr)
        {
            EXPECT_TRUE(arValue.mIsText) << "id " << arExpected.mId;
            EXPECT_EQ(arValue.mText, arExpected.mText) << "id " << arExpected.mId;
        }
        else
        {
            EXPECT_FALSE(arValue.mIsText) << "id " << arExpected.mId;
            EXPECT_DOUBLE_EQ(arValue.mValue, arExpected.mValue) << "id " << arExpected.mId << " cycle " << arValue.mCycle;
        }
    }

    // HostFixture already derives from ::testing::Test, so only the parameter interface is added;
    // TestWithParam would bring in a second Test base.
    class HostModbusProductTest : public HostFixture, public ::testing::WithParamInterface<sProduct>
    {
    };

    TEST_P(HostModbusProductTest, ExampleRunsAgainstTheSimulatorAndDeliversWhatTheRegistersEncode)
    {
        const sProduct& wProduct = GetParam();
        Host::sHostConfig wConfig = LoadExample("bristow-simulated.json");
        wConfig.mPlugin = wProduct.mDeliverable;
        // The expectations follow from the register map's words: check that the file holds them.
        for (const auto* wpList : {&gscServices, &gscSettings})
        {
            for (const auto& wExpected : *wpList)
            {
                for (size_t wIndex = 0; wIndex < wExpected.mWords.size(); ++wIndex)
                {
                    const auto wAddress = static_cast<std::uint16_t>(wExpected.mAddress + wIndex);
                    // Has to stop the test when the register is absent, since at() on the next
                    // line would throw.
                    ASSERT_EQ(wConfig.mRegisterMap.mRegisters.count(wAddress), 1U) << wAddress;
                    EXPECT_EQ(wConfig.mRegisterMap.mRegisters.at(wAddress), wExpected.mWords[wIndex]) << "register " << wAddress;
                }
            }
        }

        ASSERT_EQ(Open(wConfig), Host::EXIT_OK) << mError;
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(mWarnings.empty()) << mWarnings.front();
        EXPECT_EQ(mpSession->ProductPlugin().Name(), wProduct.mType);

        // Block reads of the group counted at the end of every cycle, on the polling thread.
        std::mutex wMutex;
        // Entry n holds the running total after cycle n + 1, not the count of that cycle alone.
        // Both lists are filled on the polling thread and guarded by wMutex.
        std::vector<size_t> wBlockReads;
        std::vector<size_t> wTransactions;
        // A plain pointer to the simulator the session works with; it is used here only while
        // mpSession is alive, which lasts until TearDown.
        auto* wpSimulator = mpSession->Simulator();
        mpSession->SetCycleHook([&](const StandIn::sCycleReport&) {
            size_t wBlocks = 0;
            const auto wAll = wpSimulator->Transactions();
            for (const auto& wTransaction : wAll)
            {
                // Adds 1 for each match. Function 3 is Modbus "read holding registers"; address
                // and length together pick out the group's block.
                wBlocks += wTransaction.mFunction == 3 && wTransaction.mAddress == gscGroupAddress &&
                           wTransaction.mCount == gscGroupLength;
            }
            std::lock_guard<std::mutex> wLock(wMutex);
            // Both totals come from the same copy of the transactions and are stored under one
            // lock, so equal indexes describe the same moment.
            wBlockReads.push_back(wBlocks);
            wTransactions.push_back(wAll.size());
        });
        // The hook has to be in place by now, or cycle 1 would be missing and each index below
        // would stand for a later cycle.
        mpSession->Start();
        ASSERT_TRUE(mpSession->WaitForCycles(gscCycles, std::chrono::seconds(20)));
        // The hook and the value sink run during polling, so the results are evaluated after it
        // has stopped.
        mpSession->StopPolling();

        for (const auto& wExpected : gscServices)
        {
            const auto wValues = ValuesOf(false, wExpected.mId);
            std::map<std::uint64_t, int> wPerCycle;
            for (const auto& wValue : wValues)
            {
                EXPECT_EQ(wValue.mProduct, wProduct.mType);
                ExpectValue(wValue, wExpected);
                ++wPerCycle[wValue.mCycle];
            }
            for (std::uint64_t wCycle = 1; wCycle <= gscCycles; ++wCycle)
            {
                // A cycle without a value is absent from the map, and operator[] then yields 0, so
                // a missing value fails here just as a duplicate does.
                EXPECT_EQ(wPerCycle[wCycle], 1) << "service " << wExpected.mId << " in cycle " << wCycle;
            }
        }
        for (const auto& wExpected : gscSettings)
        {
            const auto wValues = ValuesOf(true, wExpected.mId);
            // A second value would mean the setting was polled with the services. The check also
            // guards front() below.
            ASSERT_EQ(wValues.size(), 1U) << "setting " << wExpected.mId << ": a long-time read, once in 600 s";
            ExpectValue(wValues.front(), wExpected);
        }

        std::lock_guard<std::mutex> wLock(wMutex);
        // Guards the indexing below; further cycles may have added more entries.
        ASSERT_GE(wBlockReads.size(), gscCycles);
        const auto wAll = wpSimulator->Transactions();
        for (size_t wCycle = 0; wCycle < gscCycles; ++wCycle)
        {
            // One block read per cycle for the five services of the group, and only that block.
            EXPECT_EQ(wBlockReads[wCycle], wProduct.mGroups ? wCycle + 1 : 0U) << "after cycle " << wCycle + 1;
        }
        std::map<std::uint16_t, size_t> wSingleReads;
        for (const auto& wTransaction : wAll)
        {
            // Broadcast writes have another function code and the block has the group's length, so
            // what remains are single reads. They are counted under their first register: a U32 at
            // 102 and 103 appears as 102 only.
            if (wTransaction.mFunction == 3 && wTransaction.mCount != gscGroupLength)
            {
                ++wSingleReads[wTransaction.mAddress];
            }
        }
        for (std::uint16_t wAddress : {100, 101, 102, 104, 106})
        {
            if (wProduct.mGroups)
            {
                EXPECT_EQ(wSingleReads[wAddress], 0U) << "register " << wAddress << " read on its own";
            }
            else
            {
                // "At least", because cycles beyond the fourth may have added reads.
                EXPECT_GE(wSingleReads[wAddress], gscCycles) << "register " << wAddress;
            }
        }
        // Cycle 1 reads every service and both settings; later cycles every service.
        const size_t wPerCycle = (wProduct.mGroups ? 1 + 14 : 5 + 14) + (wProduct.mTimeSync ? 1 : 0);
        // With groups that is 1 + 14 + 2 = 17 transactions, with time broadcast as well 18, and
        // without groups 5 + 14 + 2 = 21.
        EXPECT_EQ(wTransactions[0], wPerCycle + 2);
        // Cycle 2 drops the settings and the broadcast: 15 with groups, with or without time
        // broadcast, and 19 without groups.
        EXPECT_EQ(wTransactions[1] - wTransactions[0], wPerCycle - (wProduct.mTimeSync ? 1 : 0));

        size_t wBroadcasts = 0;
        for (const auto& wTransaction : wAll)
        {
            // Slave address 0 is the Modbus broadcast address, which no device answers; function
            // 0x10 writes several registers at once.
            if (wTransaction.mSlave == 0)
            {
                ++wBroadcasts;
                EXPECT_EQ(wTransaction.mFunction, 0x10);
                EXPECT_EQ(wTransaction.mAddress, 0xFF00);
                EXPECT_EQ(wTransaction.mCount, 6);
            }
        }
        // Counted over the whole run, so the time goes out once and not once per cycle.
        EXPECT_EQ(wBroadcasts, wProduct.mTimeSync ? 1U : 0U);
        if (wProduct.mTimeSync)
        {
            // The simulator stores what a broadcast writes, so the written words can be read back
            // from its registers.
            EXPECT_GE(wpSimulator->GetRegister(0xFF00), 2024); // the year, as the host's clock has it
            EXPECT_LE(wpSimulator->GetRegister(0xFF01), 12);
        }
        // For the products with time broadcast this also shows that a request without an answer by
        // design is not counted as a timeout.
        EXPECT_EQ(mpSession->Summary().mLine.mTimeouts, 0U);
        EXPECT_EQ(mpSession->Summary().mLine.mErrors, 0U);
    }

    INSTANTIATE_TEST_SUITE_P(TwentyProducts, HostModbusProductTest, ::testing::ValuesIn(gscProducts), [](const auto& arInfo) {
        std::string wName = arInfo.param.mDeliverable;
        // "custom-modbus-rtu-plugin" becomes "custom-modbus-rtu" here and "custom_modbus_rtu"
        // below.
        wName = wName.substr(0, wName.size() - 7); // without "-plugin"
        std::string wResult;
        for (char wChar : wName)
        {
            // Test names may hold only letters, digits and underscores, so a hyphen would be
            // rejected.
            wResult += wChar == '-' ? '_' : wChar;
        }
        return wResult;
    });

    using HostModbusTest = HostFixture;

    TEST_F(HostModbusTest, RunOfThreeCyclesBackToBackEndsAfterExactlyThree)
    {
        Host::sHostConfig wConfig = LoadExample("bristow-simulated.json");
        // LoadExample has cleared the limit; with it set again the session has to end polling by
        // itself, and the exact counts below become possible.
        wConfig.mCycles = 3;
        wConfig.mLine.mCyclePeriodMs = 0; // a fourth cycle would be running when the run stops
        ASSERT_EQ(Open(wConfig), Host::EXIT_OK) << mError;
        // Atomic because the hook increments it on the polling thread while the test reads it on
        // its own.
        std::atomic<int> wHooks{0};
        mpSession->SetCycleHook([&](const StandIn::sCycleReport&) { ++wHooks; });
        mpSession->Start();
        ASSERT_TRUE(mpSession->WaitForCycles(3, std::chrono::seconds(10)));
        mpSession->StopPolling();

        const Host::sSummary wSummary = mpSession->Summary();
        // Exact, unlike in the product test: a fourth cycle, even one just begun, must not show in
        // the summary.
        EXPECT_EQ(wSummary.mLine.mCycles, 3U);
        EXPECT_EQ(wHooks.load(), 3);
        const std::uint64_t wAll = gscServices.size() + gscSettings.size();
        // Each pair is a value count and the number of consecutive cycles that had it: {21, 1} for
        // the cycle with the settings, {19, 2} for the two after it. The total is 21 + 2 * 19 =
        // 59.
        EXPECT_EQ(wSummary.mValuesPerCycle,
                  (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{wAll, 1}, {gscServices.size(), 2}}));
        EXPECT_EQ(wSummary.mValues, wAll + 2 * gscServices.size());
        // Cycle 1: the group's block read, fourteen single reads and both settings; then fifteen a cycle.
        EXPECT_EQ(wSummary.mLine.mTransactions, 17U + 15U + 15U);
        // The simulator's own record has to agree with the line's count, so each of the 47
        // requests reached it.
        EXPECT_EQ(mpSession->Simulator()->Transactions().size(), 17U + 15U + 15U);
        for (const auto& wValue : Values())
        {
            EXPECT_LE(wValue.mCycle, 3U) << "service " << wValue.mId;
        }
    }

    // The timeouts take most of the run: with the 25 ms response timeout set by LoadExample, 15
    // unanswered requests last at least 375 ms per silent cycle.
    TEST_F(HostModbusTest, DeviceThatStopsAnsweringGivesTimeoutsAndRecovers)
    {
        Host::sHostConfig wConfig = LoadExample("bristow-simulated.json");
        ASSERT_EQ(Open(wConfig), Host::EXIT_OK) << mError;
        auto* wpSimulator = mpSession->Simulator();
        // Silent through cycles 3 and 4, switched at the end of cycles 2 and 4 on the polling thread.
        mpSession->SetCycleHook([wpSimulator](const StandIn::sCycleReport& arReport) {
            // The hook runs between two cycles. Switching from the test's thread could fall in the
            // middle of one, which would then hold a mix of good values and timeouts.
            if (arReport.mCycle == 2)
            {
                wpSimulator->SetSilent(true);
            }
            if (arReport.mCycle == 4)
            {
                wpSimulator->SetSilent(false);
            }
        });
        // The settings are read in cycle 1, while the device still answers, and are not due again
        // for 600 s. They therefore add nothing to the timeouts counted at the end.
        mpSession->Start();
        // Two good cycles, two silent ones and two after the recovery.
        ASSERT_TRUE(mpSession->WaitForCycles(6, std::chrono::seconds(20)));
        mpSession->StopPolling();

        for (const auto& wExpected : gscServices)
        {
            std::map<std::uint64_t, Host::sValue> wByCycle;
            for (const auto& wValue : ValuesOf(false, wExpected.mId))
            {
                wByCycle[wValue.mCycle] = wValue;
            }
            for (std::uint64_t wCycle : {1, 2, 5, 6})
            {
                // Checked before the lookup, since operator[] would insert an empty value for a
                // missing cycle and compare that.
                ASSERT_EQ(wByCycle.count(wCycle), 1U) << "service " << wExpected.mId << " cycle " << wCycle;
                ExpectValue(wByCycle[wCycle], wExpected);
            }
            for (std::uint64_t wCycle : {3, 4})
            {
                ASSERT_EQ(wByCycle.count(wCycle), 1U) << "service " << wExpected.mId << " cycle " << wCycle;
                // A failed read still delivers a value that carries the timeout status. This holds
                // for the five group members as well, although they share a single failed block
                // read.
                EXPECT_EQ(wByCycle[wCycle].mStatus, RAW_DATA_STATUS_TIMEOUT) << "service " << wExpected.mId;
                if (!wByCycle[wCycle].mIsText)
                {
                    // The number falls back to 0 and does not repeat the last good reading.
                    EXPECT_EQ(wByCycle[wCycle].mValue, 0.0) << "service " << wExpected.mId;
                }
            }
        }
        // Every read of cycles 3 and 4 timed out: the group block and fourteen singles each.
        EXPECT_EQ(mpSession->Summary().mLine.mTimeouts, 2U * 15U);
    }

    // A register group of two services and two settings, a setting added last: the block read goes
    // out as a cyclic read, so that the services are read every cycle and not once in ten minutes.
    TEST_F(HostModbusTest, GroupOfServicesAndSettingsWithASettingLastDeliversTheServicesEveryCycle)
    {
        // The two services have the ids, addresses, formats and resolutions of the first two
        // entries of gscServices, so those expectations apply unchanged. The settings lie in the
        // same ten registers, 106 and 107, and can be served by the same block.
        const std::string wText = R"({
          "plugin": "bristow-plugin",
          "product": {
            "identifier": 1,
            "communication": { "address": "1" },
            "groups": [ { "id": 1, "address": 100, "length": 10 } ],
            "services": [
              { "name": "supply_voltage",   "id": 1, "address": 100, "format": "U16", "resolution": 0.1, "group": 1 },
              { "name": "flow_temperature", "id": 2, "address": 101, "format": "S16", "resolution": 0.1, "group": 1 }
            ],
            "settings": [
              { "name": "report_interval", "id": 5001, "address": 107, "format": "U16", "group": 1 },
              { "name": "heating_enabled", "id": 5007, "address": 106, "format": "U16", "group": 1 }
            ]
          },
          "line": { "simulator": "bristow-registers.json", "baud": 19200, "parity": "even",
                    "response_timeout_ms": 100, "byte_timeout_ms": 20, "cycle_ms": 250 }
        })";
        Host::sHostConfig wConfig;
        std::string wError;
        ASSERT_TRUE(Host::ParseConfig(wText, TestHost::Example("group-of-services-and-settings.json"), wConfig, wError))
            << wError;
        // LoadExample reads from a file and cannot be used for this text, so the same short times
        // are set here by hand in place of 250, 100 and 20 ms.
        wConfig.mCycles = 0;
        wConfig.mLine.mCyclePeriodMs = 20;
        wConfig.mLine.mResponseTimeoutMs = 25;
        wConfig.mLine.mByteTimeoutMs = 10;
        ASSERT_EQ(Open(wConfig), Host::EXIT_OK) << mError;
        mpSession->Start();
        ASSERT_TRUE(mpSession->WaitForCycles(gscCycles, std::chrono::seconds(10)));
        mpSession->StopPolling();

        // One block read a cycle, every member delivered from it.
        const Host::sSummary wSummary = mpSession->Summary();
        // Values per cycle come as runs of equal counts: four values in every cycle from the first on.
        ASSERT_FALSE(wSummary.mValuesPerCycle.empty());
        // Two services and two settings make four. In this group the settings arrive in every
        // cycle too, unlike those read singly, because the block brings their registers along.
        EXPECT_EQ(wSummary.mValuesPerCycle.front().first, 4U);
        // The first run of equal counts has to span the required cycles. Had the block gone out as
        // a long-time read, the count would drop after cycle 1 and this run would have length 1.
        EXPECT_GE(wSummary.mValuesPerCycle.front().second, gscCycles);
        EXPECT_EQ(mpSession->Simulator()->Transactions().size(), wSummary.mLine.mTransactions);
        for (const sExpected& wExpected : {gscServices[0], gscServices[1]})
        {
            // A set, because only the presence of a value in each cycle matters here; the values
            // themselves are checked on the way in.
            std::set<std::uint64_t> wCycles;
            for (const auto& wValue : ValuesOf(false, wExpected.mId))
            {
                ExpectValue(wValue, wExpected);
                wCycles.insert(wValue.mCycle);
            }
            for (std::uint64_t wCycle = 1; wCycle <= gscCycles; ++wCycle)
            {
                EXPECT_EQ(wCycles.count(wCycle), 1U) << "service " << wExpected.mId << " cycle " << wCycle;
            }
        }
    }

    TEST(HostModbusProgramTest, CyclesOptionBackToBackPrintsExactlyThoseCyclesAndTheSummary)
    {
        const std::string wPath = TestHost::BackToBackExample("bristow-back-to-back.json");

        const auto wRun = TestHost::RunHost({"--cycles", "3", wPath});
        // Removed before the first ASSERT, which would leave the test early and the file behind.
        std::remove(wPath.c_str());
        ASSERT_EQ(wRun.mExitCode, 0) << wRun.mErr;
        EXPECT_EQ(wRun.mErr, "");
        const auto wValues = wRun.Values();
        // 21 values in cycle 1 and 19 in each of the next two.
        EXPECT_EQ(wValues.size(), 59U);
        for (const auto& wValue : wValues)
        {
            // Cycles are counted from 1, so "4" would be the first one beyond the limit.
            EXPECT_NE(wValue.at("cycle"), "4") << "id " << wValue.at("id");
        }
        // The whole line is compared as text, so bus_ms_per_cycle must come out the same on every
        // machine and run. The 47 transactions are 17 + 15 + 15, and values_per_cycle has one
        // entry per cycle here, not the pairs of the session's summary.
        EXPECT_EQ(wRun.Summary(), "summary cycles=3 transactions=47 answered=47 timeouts=0 errors=0 broadcasts=0 values=59 "
                                  "values_per_cycle=21,19,19 bus_ms_per_cycle=226.2 simulator_served=47");
    }
} // namespace
