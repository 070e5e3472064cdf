// Access layer: connection, request building, request table, re-addressing, removal, teardown, time synchronisation.
#include <cmath>
#include <limits>

#include "AccessLayerFixture.h"
#include "StandInObjects.h"

namespace AccessTest
{
    using StandIn::LOG_DEBUG;
    using StandIn::LOG_ERROR;
    using TestSupport::CountLog;
    using TestSupport::LogLines;

    // ---- Initialize ----

    struct sInitializeCase
    {
        // Also serves as the test name suffix through the generator lambda, so it must be unique
        // in the list and hold only characters that GoogleTest allows in a name.
        const char* mName;
        const char* mDriverName; // null: an expired driver
        ConfigurationModule::DictionnaryType mSettings;
        // Selects two expectations: the return value of Initialize, and whether the settings are
        // stored or remain empty.
        bool mResult;
        const char* mError; // null: no error
    };

    class InitializeTest : public AccessLayerTest, public ::testing::WithParamInterface<sInitializeCase>
    {
    };

    // Each case compares the whole log, not just a matching line. An accepted call leaves the
    // entry line alone, and a refused one adds exactly one error after it, so any further log
    // output from Initialize makes every case fail.
    TEST_P(InitializeTest, AcceptsOnlyALiveModbusDriverWithAnAddress)
    {
        const sInitializeCase& wCase = GetParam();
        std::shared_ptr<TestSupport::ScriptedModbusDriver> wpDriver;
        std::weak_ptr<IFieldbusDriver> wpWeak;
        if (wCase.mDriverName != nullptr)
        {
            wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>(wCase.mDriverName);
            wpWeak = wpDriver;
        }
        else
        {
            // The only shared owner lives in this block. It is destroyed at the closing brace, so
            // wpWeak has already expired when Initialize receives it.
            auto wpGone = std::make_shared<TestSupport::ScriptedModbusDriver>();
            wpWeak = wpGone;
        }
        EXPECT_EQ(wCase.mResult, mpAccess->Initialize(wpWeak, wCase.mSettings));

        std::vector<std::string> wExpected = {"I|7|" + gcOrigin + "Initialize"};
        if (wCase.mError != nullptr)
        {
            wExpected.push_back("E|7|" + gcOrigin + "Initialize|" + wCase.mError);
        }
        EXPECT_EQ(wExpected, LogLines());
        // Acceptance stores the settings whole, including keys that Initialize does not check,
        // such as baud in the first case. After a refusal on a new object the stored settings are
        // still an empty dictionary.
        EXPECT_EQ(wCase.mResult ? wCase.mSettings : ConfigurationModule::DictionnaryType(), Inspector::Settings(*mpAccess));
    }

    // The cases mark the limits of the check. The address key has to exist but its text may be
    // empty. The driver name and the key are both case sensitive, so "ModbusRtu" and "Address" are
    // refused. An expired driver and one with another name give the same error text.
    INSTANTIATE_TEST_SUITE_P(
        Cases, InitializeTest,
        ::testing::Values(sInitializeCase{"Accepted", "MODBUSRTU", {{"address", "12"}, {"baud", "9600"}}, true, nullptr},
                          sInitializeCase{"EmptyAddressText", "MODBUSRTU", {{"address", ""}}, true, nullptr},
                          sInitializeCase{"Expired", nullptr, {{"address", "1"}}, false, "Bad drive provided"},
                          sInitializeCase{"OtherDriver", "LOCALIO", {{"address", "1"}}, false, "Bad drive provided"},
                          sInitializeCase{"NameCase", "ModbusRtu", {{"address", "1"}}, false, "Bad drive provided"},
                          sInitializeCase{
                              "NoAddress", "MODBUSRTU", {{"Address", "1"}}, false, "Could not find setting 'address"}),
        [](const ::testing::TestParamInfo<sInitializeCase>& arInfo) { return std::string(arInfo.param.mName); });

    // Takes both ways to be refused after a successful connection: a live driver with the wrong
    // name, then the right driver with settings that lack the address key. Neither may replace
    // half of the earlier state.
    TEST_F(AccessLayerTest, RefusedInitializeKeepsTheDriverAndSettingsAcceptedBefore)
    {
        Connect("7");
        auto wpOther = std::make_shared<TestSupport::ScriptedModbusDriver>("LOCALIO");
        EXPECT_FALSE(mpAccess->Initialize(wpOther, {{"address", "9"}}));
        EXPECT_FALSE(mpAccess->Initialize(mpDriver, {{"slave", "9"}}));

        // Sending a request is how the retained state becomes visible: the call arriving at
        // mpDriver shows which driver is in use, and the slave address "7" in it shows which
        // settings are.
        ASSERT_TRUE(mpAccess->AddRequest(1, 2, Service(10, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        ASSERT_EQ(1, mpDriver->CallCount());
        EXPECT_EQ("7", mpDriver->Calls()[0].mParameters.at(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
        EXPECT_EQ(0, wpOther->CallCount());
    }

    // Grouping is off until group data is given for the first time. A later call with an empty map
    // neither clears the table nor switches grouping off again.
    TEST_F(AccessLayerTest, InitializeGroupDataSwitchesGroupingOnAndKeepsTheTableOnAnEmptyOne)
    {
        EXPECT_FALSE(Inspector::GroupingActive(*mpAccess));
        // The second value of the entry, 100, is the one read back as mAddress below.
        ConfigurationModule::GroupsConfigMap wGroups = {{3, {3, 100, 10}}};
        mpAccess->InitializeGroupData(wGroups);
        ConfigurationModule::GroupsConfigMap wEmpty;
        mpAccess->InitializeGroupData(wEmpty);
        EXPECT_TRUE(Inspector::GroupingActive(*mpAccess));
        ASSERT_EQ(1u, Inspector::GroupData(*mpAccess).size());
        EXPECT_EQ(100, Inspector::GroupData(*mpAccess).at(3).mAddress);
    }

    // ---- Request building ----

    struct sServiceBuildCase
    {
        const char* mName;
        sServiceConfigType mRecord;
        // The complete set expected at the driver. It is compared as a whole, so a parameter sent
        // in excess fails the case just as a missing one does.
        Params mParameters;
    };

    // Builds a record in which the arguments vary what decides the presence or text of a
    // parameter. Address 300, length 2, priority 5, resolution 0.5, offset -3.25 and unit 111 are
    // fixed here and repeated as literals in the test body and the expected maps, so they have to
    // change together.
    sServiceConfigType ServiceRecord(bool aAccess, std::int16_t aGroup, std::int64_t aMask, std::int64_t aRank, bool aHasNa,
                                     double aNa, bool aLittle)
    {
        sServiceConfigType wRecord = Service(300, 2, ConfigurationModule::VALUE_FORMAT_U32);
        wRecord.mAccessConfigured = aAccess;
        wRecord.mPriority = 5;
        wRecord.mGroupId = aGroup;
        wRecord.mValueMask = aMask;
        wRecord.mValueRank = aRank;
        wRecord.mHasValueNotAvailable = aHasNa;
        wRecord.mValueNotAvailable = aNa;
        wRecord.mLittleEndian = aLittle;
        wRecord.mResolution = 0.5;
        wRecord.mOffset = -3.25;
        wRecord.mUnitId = 111;
        return wRecord;
    }

    class ServiceBuildTest : public AccessLayerTest, public ::testing::WithParamInterface<sServiceBuildCase>
    {
    };

    // Follows one service record along two paths: into the text parameters of the driver call, and
    // into the raw datum held by the container. Resolution, offset and unit travel on the second
    // path and have no entry in the expected parameter maps.
    TEST_P(ServiceBuildTest, WritesParametersAndStampsTheRawDatum)
    {
        Connect("17");
        ASSERT_TRUE(mpAccess->AddRequest(4, 321, GetParam().mRecord));
        ASSERT_EQ(1, mpDriver->CallCount());
        const auto wCall = mpDriver->Calls()[0];
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wCall.mType);
        EXPECT_EQ(GetParam().mParameters, wCall.mParameters);

        // The container is looked up by the identifier of the recorded call. The check for null
        // has to be fatal because the next line dereferences the pointer.
        ModbusContainer* wpContainer = mpDriver->LiveContainer(wCall.mId);
        ASSERT_NE(nullptr, wpContainer);
        CoreModule::RawData& wrData = wpContainer->GetTheContainerRawData();
        EXPECT_EQ(4, wrData.GetChannel());
        EXPECT_EQ(321, wrData.GetIdentifier());
        EXPECT_EQ(111, StandIn::UnitOf(wrData));
        EXPECT_DOUBLE_EQ(0.5, wrData.GetResolution());
        EXPECT_DOUBLE_EQ(-3.25, StandIn::OffsetOf(wrData));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin (4, 321) request added."));
        // The confirmation must also be the last line logged, so AddRequest may not log anything
        // after it.
        EXPECT_EQ("D|7|" + gcOrigin + "AddRequest|Dunlin (4, 321) request added.", LogLines().back());
    }

    // Zero or negative group, mask and rank leave their parameters out. The not-available value
    // depends on its flag instead, which is why -1.0 is still written, as "-1.000000". Without
    // configured access both length and address disappear. The mask 4294901760 is 0xFFFF0000, too
    // large for a signed 32-bit integer, so it must stay 64 bits wide until it is turned into
    // text.
    INSTANTIATE_TEST_SUITE_P(Configurations, ServiceBuildTest,
                             ::testing::Values(sServiceBuildCase{"Plain",
                                                                 ServiceRecord(true, 0, 0, 0, false, 0.0, false),
                                                                 {{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "17"},
                                                                  {MODBUS_REQ_PARAM_DATA_LENGTH, "2"},
                                                                  {MODBUS_REQ_PARAM_DATA_ADDRESS, "300"},
                                                                  {MODBUS_REQ_PARAM_DATA_PRIORITY, "5"},
                                                                  {MODBUS_REQ_PARAM_DATA_FORMAT, "4"},
                                                                  {MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "0"}}},
                                               sServiceBuildCase{"NoAccessNegativeGroupMinusOne",
                                                                 ServiceRecord(false, -2, -1, -4, true, -1.0, true),
                                                                 {{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "17"},
                                                                  {MODBUS_REQ_PARAM_DATA_PRIORITY, "5"},
                                                                  {MODBUS_REQ_PARAM_DATA_FORMAT, "4"},
                                                                  {MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL, "-1.000000"},
                                                                  {MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "1"}}},
                                               // Grouping is off: the group identifier simply travels with the request.
                                               sServiceBuildCase{"GroupMaskRank65535",
                                                                 ServiceRecord(true, 12, 4294901760LL, 3, true, 65535.0, false),
                                                                 {{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "17"},
                                                                  {MODBUS_REQ_PARAM_DATA_LENGTH, "2"},
                                                                  {MODBUS_REQ_PARAM_DATA_ADDRESS, "300"},
                                                                  {MODBUS_REQ_PARAM_DATA_PRIORITY, "5"},
                                                                  {MODBUS_REQ_PARAM_DATA_FORMAT, "4"},
                                                                  {MODBUS_REQ_PARAM_DATA_GROUP_ID, "12"},
                                                                  {MODBUS_REQ_PARAM_MASK, "4294901760"},
                                                                  {MODBUS_REQ_PARAM_RANK, "3"},
                                                                  {MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL, "65535.000000"},
                                                                  {MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "0"}}}),
                             [](const ::testing::TestParamInfo<sServiceBuildCase>& arInfo) {
                                 return std::string(arInfo.param.mName);
                             });

    struct sSettingBuildCase
    {
        const char* mName;
        sSettingConfigType mRecord;
        // Compared as a whole map, as for services. The setting cases expect neither a priority
        // nor a byte order parameter.
        Params mParameters;
    };

    // Counterpart of ServiceRecord for settings, with address 40, length 1 and resolution 0.01
    // fixed. The expected maps and the test body repeat these numbers.
    sSettingConfigType SettingRecord(std::int16_t aGroup, std::int64_t aMask, std::int64_t aRank, bool aHasNa, double aNa)
    {
        sSettingConfigType wRecord = Setting(40, 1, ConfigurationModule::VALUE_FORMAT_S16);
        // Set to a cyclic read on purpose for the assertion on the call type: the request still
        // has to reach the driver as a long time read, so the type in a setting record does not
        // decide what is sent.
        wRecord.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD;
        wRecord.mGroupId = aGroup;
        wRecord.mValueMask = aMask;
        wRecord.mValueRank = aRank;
        wRecord.mHasValueNotAvailable = aHasNa;
        wRecord.mValueNotAvailable = aNa;
        wRecord.mResolution = 0.01;
        return wRecord;
    }

    class SettingBuildTest : public AccessLayerTest, public ::testing::WithParamInterface<sSettingBuildCase>
    {
    };

    // Settings share the AddRequest name with services but take another overload. It picks the
    // request type itself and stamps fixed values for unit and offset, while channel, identifier
    // and resolution come from the call and the record.
    TEST_P(SettingBuildTest, IsALongTimeReadWithUnitNoneAndNoOffset)
    {
        Connect("2");
        ASSERT_TRUE(mpAccess->AddRequest(6, 77, GetParam().mRecord));
        ASSERT_EQ(1, mpDriver->CallCount());
        const auto wCall = mpDriver->Calls()[0];
        EXPECT_EQ(MODBUS_REQ_DATA_LONG_TIME_READ, wCall.mType);
        EXPECT_EQ(GetParam().mParameters, wCall.mParameters);
        CoreModule::RawData& wrData = mpDriver->LiveContainer(wCall.mId)->GetTheContainerRawData();
        EXPECT_EQ(6, wrData.GetChannel());
        EXPECT_EQ(77, wrData.GetIdentifier());
        // 1 is the number a raw datum carries for the unit none named in the test title. Nothing
        // in SettingRecord supplies it.
        EXPECT_EQ(1, StandIn::UnitOf(wrData));
        EXPECT_DOUBLE_EQ(0.01, wrData.GetResolution());
        EXPECT_DOUBLE_EQ(0.0, StandIn::OffsetOf(wrData));
        EXPECT_EQ("D|7|" + gcOrigin + "AddRequest|Dunlin (6, 77) request added.", LogLines().back());
    }

    // Group, mask and rank follow the same rule as for services: 0, -1 and -5 all leave the
    // parameter out, and 4, 255 and 1 are written. The cycle time of 600 seconds appears in every
    // case although no record sets it.
    INSTANTIATE_TEST_SUITE_P(Configurations, SettingBuildTest,
                             ::testing::Values(sSettingBuildCase{"Plain",
                                                                 SettingRecord(0, 0, 0, false, 0.0),
                                                                 {{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "2"},
                                                                  {MODBUS_REQ_PARAM_DATA_ADDRESS, "40"},
                                                                  {MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600"},
                                                                  {MODBUS_REQ_PARAM_DATA_LENGTH, "1"},
                                                                  {MODBUS_REQ_PARAM_DATA_FORMAT, "3"}}},
                                               sSettingBuildCase{"Negative",
                                                                 SettingRecord(-1, -5, -5, true, -1.0),
                                                                 {{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "2"},
                                                                  {MODBUS_REQ_PARAM_DATA_ADDRESS, "40"},
                                                                  {MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600"},
                                                                  {MODBUS_REQ_PARAM_DATA_LENGTH, "1"},
                                                                  {MODBUS_REQ_PARAM_DATA_FORMAT, "3"},
                                                                  {MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL, "-1.000000"}}},
                                               sSettingBuildCase{"GroupMaskRank",
                                                                 SettingRecord(4, 255, 1, true, 65535.0),
                                                                 {{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "2"},
                                                                  {MODBUS_REQ_PARAM_DATA_ADDRESS, "40"},
                                                                  {MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600"},
                                                                  {MODBUS_REQ_PARAM_DATA_LENGTH, "1"},
                                                                  {MODBUS_REQ_PARAM_DATA_GROUP_ID, "4"},
                                                                  {MODBUS_REQ_PARAM_DATA_FORMAT, "3"},
                                                                  {MODBUS_REQ_PARAM_MASK, "255"},
                                                                  {MODBUS_REQ_PARAM_RANK, "1"},
                                                                  {MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL, "65535.000000"}}}),
                             [](const ::testing::TestParamInfo<sSettingBuildCase>& arInfo) {
                                 return std::string(arInfo.param.mName);
                             });

    TEST_F(AccessLayerTest, ServiceRequestTypeIsTakenByNumber)
    {
        // Which container type each number stands for is fixed beside the enumerations; here: every
        // request type but the removal reaches the driver as the container type of its own number.
        using ConfigurationModule::eRequestType;
        Connect();
        // Doubles as a counter. It goes up once per accepted request, so starting at 1 and ending
        // at 8 proves that the loop ran seven times and would reveal a request type added to or
        // taken from the range.
        std::uint16_t wId = 1;
        // The bounds rely on the order of the enumerators: the removal must come directly after
        // the last type that can be sent. The loop stops before it because AddRequest refuses that
        // type.
        for (int wNumber = static_cast<int>(eRequestType::REQUEST_TYPE_READ_DIAG);
             wNumber < static_cast<int>(eRequestType::REQUEST_TYPE_REMOVE); ++wNumber)
        {
            sServiceConfigType wRecord = Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16);
            wRecord.mType = static_cast<eRequestType>(wNumber);
            ASSERT_TRUE(mpAccess->AddRequest(1, wId++, wRecord)) << wNumber;
            EXPECT_EQ(wNumber, static_cast<int>(mpDriver->Calls().back().mType)) << wNumber;
        }
        EXPECT_EQ(wId, 8) << "seven request types sent";
    }

    // The removal type is the one number that a record may not carry. The refusal comes before the
    // driver is reached, hence no recorded call, and the error names the type by its number, 7.
    TEST_F(AccessLayerTest, ServiceTypedAsRemovalIsRefusedWithoutSending)
    {
        Connect();
        sServiceConfigType wRecord = Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16);
        wRecord.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_REMOVE;
        EXPECT_FALSE(mpAccess->AddRequest(1, 1, wRecord));
        EXPECT_EQ(0, mpDriver->CallCount());
        EXPECT_EQ(1, CountLog(LOG_ERROR, "Unsupported request type 7"));
    }

    TEST_F(AccessLayerTest, UnconfiguredRecordsAreRefusedWithTheirOwnTexts)
    {
        Connect();
        // Drops whatever connecting has logged, because the log is compared as a whole below.
        StandIn::ClearLog();
        sServiceConfigType wService = Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16);
        wService.mConfigured = false;
        sSettingConfigType wSetting = Setting(1, 1, ConfigurationModule::VALUE_FORMAT_U16);
        wSetting.mConfigured = false;
        EXPECT_FALSE(mpAccess->AddRequest(1, 1, wService));
        EXPECT_FALSE(mpAccess->AddRequest(1, 1, wSetting));
        // The two texts differ only in the space before the full stop, which tells the service
        // overload from the setting overload. The texts are matched exactly, so tidying one of
        // them in the access layer breaks this comparison.
        EXPECT_EQ(std::vector<std::string>({"E|7|" + gcOrigin + "AddRequest|Settings item(s) missing .",
                                            "E|7|" + gcOrigin + "AddRequest|Settings item(s) missing."}),
                  LogLines());
        EXPECT_EQ(0, mpDriver->CallCount());
        EXPECT_TRUE(Inspector::Filed(*mpAccess).empty());
    }

    // Connect is deliberately not called. The log shows the order of the failure: SendRequest
    // finds no driver and reports it, then AddFieldbusRequest reports the request as not added,
    // with 0 as its identifier. The table must stay empty.
    TEST_F(AccessLayerTest, RequestWithoutDriverIsNotFiled)
    {
        EXPECT_FALSE(mpAccess->AddRequest(1, 1, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        EXPECT_EQ(std::vector<std::string>({"E|7|" + gcOrigin + "SendRequest|No connected fieldbus driver.",
                                            "D|7|" + gcOrigin + "AddFieldbusRequest|Fail to add fielbus request (ReqId) : 0"}),
                  LogLines());
        EXPECT_TRUE(Inspector::Filed(*mpAccess).empty());
    }

    TEST_F(AccessLayerTest, RefusedRequestIsNotFiledAndAnExpiredDriverRefusesAll)
    {
        Connect();
        // Affects a single call. The same access object and driver accept the next request further
        // down, so a refusal leaves nothing behind that blocks later ones.
        mpDriver->RefuseNextCall();
        EXPECT_FALSE(mpAccess->AddRequest(1, 1, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        EXPECT_EQ(1, CountLog(LOG_ERROR, "Request failed."));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Fail to add fielbus request (ReqId) : 0"));
        EXPECT_TRUE(Inspector::Filed(*mpAccess).empty());

        ASSERT_TRUE(mpAccess->AddRequest(1, 2, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        EXPECT_EQ(1u, Inspector::Filed(*mpAccess).size());
        EXPECT_EQ("", Consistency());
    }

    // ---- Re-addressing ----

    class UpdateTest : public AccessLayerTest
    {
    protected:
        // Common starting point for the re-addressing tests: slave address "1", three cyclic reads
        // on channel 1 with identifiers 1 to 3, three calls recorded by the driver and an empty
        // log. The call numbers and log comparisons in the tests below count from this state.
        void AddThree()
        {
            Connect("1");
            for (std::uint16_t wId = 1; wId <= 3; ++wId)
            {
                ASSERT_TRUE(mpAccess->AddRequest(1, wId, Service(wId, 1, ConfigurationModule::VALUE_FORMAT_U16)));
            }
            StandIn::ClearLog();
        }
    };

    // An unchanged address does not make the update a no-op. The new dictionary still replaces the
    // stored one, as the added parity key shows, but no request is withdrawn or sent again.
    TEST_F(UpdateTest, SameAddressTextSendsNothingAndStoresTheSettings)
    {
        AddThree();
        const int wCalls = mpDriver->CallCount();
        EXPECT_TRUE(mpAccess->Update({{"address", "1"}, {"parity", "even"}}));
        EXPECT_EQ(wCalls, mpDriver->CallCount());
        EXPECT_EQ("even", Inspector::Settings(*mpAccess).at("parity"));
        EXPECT_EQ(std::vector<std::string>({"I|7|" + gcOrigin + "Update"}), LogLines());
    }

    TEST_F(UpdateTest, AnotherAddressTextMovesEveryRequestWithItsType)
    {
        AddThree();
        const auto wBefore = Inspector::Filed(*mpAccess);
        // The addresses are compared as text. "01" and "1" are the same number but different
        // strings, so all requests are moved.
        EXPECT_TRUE(mpAccess->Update({{"address", "01"}}));
        const auto wCalls = mpDriver->Calls();
        // Three calls from AddThree plus a withdrawal and a re-send for each of the three
        // requests: 3 + 3 * 2 = 9.
        ASSERT_EQ(9u, wCalls.size());
        // Ascending identifiers: each withdrawn, then sent again at the new address.
        for (int wIndex = 0; wIndex < 3; ++wIndex)
        {
            // With the first three calls skipped, the withdrawals are at 3, 5 and 7 and the
            // re-sends at 4, 6 and 8.
            const auto& wRemove = wCalls[3 + 2 * wIndex];
            const auto& wResend = wCalls[4 + 2 * wIndex];
            EXPECT_EQ(MODBUS_REQ_REMOVE, wRemove.mType);
            EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wResend.mType);
            EXPECT_EQ("01", wResend.mParameters.at(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
            // The container is reused rather than rebuilt. It therefore has to get its read type
            // back after being sent as a removal, or the re-send would go out with the wrong type.
            EXPECT_EQ(wRemove.mpContainer, wResend.mpContainer);
        }
        const auto wAfter = Inspector::Filed(*mpAccess);
        ASSERT_EQ(3u, wAfter.size());
        // A re-sent request is filed under a new identifier, so none of the old keys may remain in
        // the table even though the number of entries is the same.
        for (const auto& wEntry : wBefore)
        {
            EXPECT_EQ(0u, wAfter.count(wEntry.first));
        }
        EXPECT_EQ("01", Inspector::Settings(*mpAccess).at("address"));
        EXPECT_EQ("", Consistency());
    }

    // A request that cannot be withdrawn is still active in the driver at the old address. It must
    // keep its identifier, container, type and address so that table and driver agree, while the
    // other two move on.
    TEST_F(UpdateTest, RefusedWithdrawalLeavesThatRequestAsItWasAndASecondUpdateMovesIt)
    {
        AddThree();
        const auto wBefore = Inspector::Filed(*mpAccess);
        // The table is ordered by identifier, so the entry after the first belongs to the second
        // request and is also the second one that Update handles.
        ModbusContainer* wpSecond = std::next(wBefore.begin())->second;
        const std::uint64_t wSecondId = std::next(wBefore.begin())->first;
        // Three calls are already recorded. Calls 4 and 5 withdraw and re-send the first request,
        // which makes call 6, the count plus 3, the one to refuse.
        mpDriver->RefuseCall(mpDriver->CallCount() + 3); // the withdrawal of the second request
        // Update returns true although one request stayed behind, so its result does not tell
        // whether every request was moved.
        EXPECT_TRUE(mpAccess->Update({{"address", "5"}}));

        auto wAfter = Inspector::Filed(*mpAccess);
        ASSERT_EQ(3u, wAfter.size());
        ASSERT_EQ(1u, wAfter.count(wSecondId));
        EXPECT_EQ(wpSecond, wAfter.at(wSecondId));
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wpSecond->GetContainerRequestType());
        // The container must still carry the old address "1", not the new "5", because the driver
        // goes on polling with what it was given at first.
        std::string wAddress;
        wpSecond->GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
        EXPECT_EQ("1", wAddress);
        EXPECT_TRUE(mpDriver->IsLive(wpSecond));
        EXPECT_EQ("", Consistency());

        // It still answers as the read it is.
        ASSERT_TRUE(mpDriver->Answer(wSecondId, ErrorType::NO_ERROR, {0x00, 0x2A}));
        ASSERT_EQ(1u, Deliveries().size());
        EXPECT_DOUBLE_EQ(42.0, Deliveries()[0].mData.GetValue());

        const int wCalls = mpDriver->CallCount();
        EXPECT_TRUE(mpAccess->Update({{"address", "6"}}));
        const auto wSecondRound = mpDriver->Calls();
        // The second update handles all three requests again, including the one left behind: 3 * 2
        // = 6 further calls, alternating between withdrawal and re-send.
        ASSERT_EQ(static_cast<std::size_t>(wCalls + 6), wSecondRound.size());
        for (std::size_t wIndex = wCalls; wIndex < wSecondRound.size(); wIndex += 2)
        {
            EXPECT_EQ(MODBUS_REQ_REMOVE, wSecondRound[wIndex].mType);
            EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wSecondRound[wIndex + 1].mType);
            EXPECT_EQ("6", wSecondRound[wIndex + 1].mParameters.at(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
        }
        // The withdrawal succeeds this time, so the identifier that survived the first update is
        // finally replaced.
        EXPECT_EQ(0u, Inspector::Filed(*mpAccess).count(wSecondId));
        EXPECT_EQ(3u, Inspector::Filed(*mpAccess).size());
        EXPECT_EQ("", Consistency());
    }

    TEST_F(UpdateTest, RefusedResendDeletesThatRequest)
    {
        AddThree();
        // Call 4 withdraws the first request and call 5, the count plus 2, would send it again. By
        // then the driver has already let go of it, so after the refusal it cannot stay filed and
        // is dropped from the table too. Update reports true here as well.
        mpDriver->RefuseCall(mpDriver->CallCount() + 2); // the re-send of the first request
        EXPECT_TRUE(mpAccess->Update({{"address", "5"}}));
        EXPECT_EQ(2u, Inspector::Filed(*mpAccess).size());
        EXPECT_EQ(2, mpDriver->GetActiveRequestNumber());
        // The message ends in 1 here, whereas a request refused on its very first sending is
        // logged with 0.
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Fail to add fielbus request (ReqId) : 1"));
        EXPECT_EQ("", Consistency());
    }

    // The address key is looked for before anything is changed. Without it the old settings stay
    // stored, no request is touched and the call returns false.
    TEST_F(UpdateTest, MissingAddressChangesNothing)
    {
        AddThree();
        const int wCalls = mpDriver->CallCount();
        EXPECT_FALSE(mpAccess->Update({{"slave", "4"}}));
        EXPECT_EQ(wCalls, mpDriver->CallCount());
        EXPECT_EQ("1", Inspector::Settings(*mpAccess).at("address"));
        EXPECT_EQ(std::vector<std::string>(
                      {"I|7|" + gcOrigin + "Update", "E|7|" + gcOrigin + "Update|Could not find setting 'address"}),
                  LogLines());
    }

    // Runs without Connect, so there is neither a driver nor an earlier address to compare with.
    // Update accepts the settings all the same and has nothing to send.
    TEST_F(UpdateTest, WithoutAnyStoredAddressStoresTheSettings)
    {
        EXPECT_TRUE(mpAccess->Update({{"address", "4"}}));
        EXPECT_EQ("4", Inspector::Settings(*mpAccess).at("address"));
        EXPECT_EQ(0, mpDriver->CallCount());
    }

    // ---- Removal and teardown ----

    TEST_F(AccessLayerTest, RemovalOfAnIdentifierNotFiled)
    {
        Connect();
        ASSERT_TRUE(mpAccess->AddRequest(1, 1, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        StandIn::ClearLog();
        EXPECT_FALSE(Inspector::RemoveFieldbusRequest(*mpAccess, 999, true));
        EXPECT_EQ(std::vector<std::string>({"E|7|" + gcOrigin + "RemoveFieldbusRequest|No request is active."}), LogLines());
        EXPECT_EQ(1, mpDriver->CallCount());
    }

    TEST_F(AccessLayerTest, RemoveRequestWithdrawsAndDeletes)
    {
        Connect();
        ASSERT_TRUE(mpAccess->AddRequest(2, 5, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        // A second request on the same channel shows that the removal is matched on channel and
        // identifier together: one entry must be left afterwards, in the table and in the driver.
        ASSERT_TRUE(mpAccess->AddRequest(2, 6, Service(2, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        StandIn::ClearLog();
        EXPECT_TRUE(mpAccess->RemoveRequest(2, 5));
        EXPECT_EQ(MODBUS_REQ_REMOVE, mpDriver->Calls().back().mType);
        EXPECT_EQ(std::vector<std::string>({"D|7|" + gcOrigin + "RemoveFieldbusRequest|Delete ModbusContainer",
                                            "D|7|" + gcOrigin + "RemoveSingleOrGroupedRequest|Dunlin (2, 5) request removed."}),
                  LogLines());
        EXPECT_EQ(1u, Inspector::Filed(*mpAccess).size());
        EXPECT_EQ(1, mpDriver->GetActiveRequestNumber());

        StandIn::ClearLog();
        // Removing the same request twice is harmless: the second attempt finds no entry, returns
        // false and logs a warning instead of an error. The expected text ends with a space.
        EXPECT_FALSE(mpAccess->RemoveRequest(2, 5));
        EXPECT_EQ(std::vector<std::string>(
                      {"W|7|" + gcOrigin + "RemoveSingleOrGroupedRequest|Dunlin (2, 5) request not found to remove it "}),
                  LogLines());
    }

    // When the driver refuses the withdrawal, the container must not be deleted, since the driver
    // still uses it. It stays filed as a cyclic read, not as a removal, and a later attempt can
    // then succeed.
    TEST_F(AccessLayerTest, RefusedRemovalKeepsTheRequestAsItWas)
    {
        Connect();
        ASSERT_TRUE(mpAccess->AddRequest(2, 5, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        mpDriver->RefuseNextCall();
        EXPECT_FALSE(mpAccess->RemoveRequest(2, 5));
        const auto wFiled = Inspector::Filed(*mpAccess);
        ASSERT_EQ(1u, wFiled.size());
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wFiled.begin()->second->GetContainerRequestType());
        EXPECT_TRUE(mpAccess->RemoveRequest(2, 5));
        EXPECT_TRUE(Inspector::Filed(*mpAccess).empty());
    }

    TEST_F(AccessLayerTest, DestructorWithdrawsEveryFiledRequest)
    {
        Connect();
        for (std::uint16_t wId = 1; wId <= 3; ++wId)
        {
            ASSERT_TRUE(mpAccess->AddRequest(1, wId, Service(wId, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        }
        // Taken before the reset because the table goes away with the access object. Afterwards
        // only the identifiers in this copy may be used, as the containers its pointers refer to
        // have been deleted.
        const auto wFiled = Inspector::Filed(*mpAccess);
        StandIn::ClearLog();
        mpAccess.reset();
        const auto wCalls = mpDriver->Calls();
        // Three additions followed by three withdrawals. The loop below also fixes their order,
        // which is that of the identifiers in the table.
        ASSERT_EQ(6u, wCalls.size());
        auto wIt = wFiled.begin();
        for (std::size_t wIndex = 3; wIndex < 6; ++wIndex, ++wIt)
        {
            EXPECT_EQ(MODBUS_REQ_REMOVE, wCalls[wIndex].mType);
            EXPECT_EQ(wIt->first, wCalls[wIndex].mId);
        }
        EXPECT_EQ(3, CountLog(LOG_DEBUG, "Delete ModbusContainer"));
        EXPECT_TRUE(mpDriver->LiveIds().empty());
    }

    TEST_F(AccessLayerTest, DestructorWithAnEmptyTableSendsNothing)
    {
        Connect();
        mpAccess.reset();
        EXPECT_EQ(0, mpDriver->CallCount());
    }

    TEST_F(AccessLayerTest, AnswerToARequestWhoseWithdrawalTheDestructorCouldNotMakeReachesNoOne)
    {
        Connect();
        ASSERT_TRUE(mpAccess->AddRequest(1, 1, Service(1, 1, ConfigurationModule::VALUE_FORMAT_U16)));
        // Read while the request is still live, since the access object can no longer be asked
        // once it has been reset.
        const std::uint64_t wId = mpDriver->LiveIds().at(0);
        // Refusal covers just the destructor. Its withdrawal fails, so the container stays with
        // the driver, and normal behaviour is restored before the answer is played.
        mpDriver->RefuseAll(true);
        mpAccess.reset();
        mpDriver->RefuseAll(false);
        // The driver still holds the container and may answer it: nothing is delivered, nothing breaks.
        ASSERT_TRUE(mpDriver->Answer(wId, ErrorType::NO_ERROR, {0x00, 0x01}));
        EXPECT_TRUE(Deliveries().empty());
        // The driver's to delete now.
        delete mpDriver->LiveContainer(wId);
    }

    // ---- Time synchronisation ----

    TEST_F(AccessLayerTest, TimeSynchronisationWithADriver)
    {
        Connect();
        EXPECT_TRUE(mpAccess->AddTimeSynchroRequest());
        EXPECT_TRUE(mpAccess->RemoveTimeSynchroRequest());
        const auto wCalls = mpDriver->Calls();
        ASSERT_EQ(2u, wCalls.size());
        EXPECT_EQ(MODBUS_REQ_BROADCAST_TIME_SYNC, wCalls[0].mType);
        EXPECT_TRUE(wCalls[0].mParameters.empty());
        EXPECT_EQ(MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC, wCalls[1].mType);
        EXPECT_TRUE(wCalls[1].mParameters.empty());
        // Adding and removing the synchronisation each use a container of their own, unlike a
        // filed request, whose removal goes out with the container it was added with.
        EXPECT_NE(wCalls[0].mpContainer, wCalls[1].mpContainer);
        EXPECT_EQ(1, mpDriver->TimeSyncCount());
        // Synchronisation requests are sent without being entered in the request table, so they do
        // not show up among the filed ones.
        EXPECT_TRUE(Inspector::Filed(*mpAccess).empty());
    }

    // Covers both failures in one run, first without a driver and then with one that refuses. Each
    // has its own error text, logged once for the addition and once for the removal, which gives
    // the two counts of 2.
    TEST_F(AccessLayerTest, TimeSynchronisationWithoutDriverOrRefused)
    {
        EXPECT_FALSE(mpAccess->AddTimeSynchroRequest());
        EXPECT_FALSE(mpAccess->RemoveTimeSynchroRequest());
        EXPECT_EQ(2, CountLog(LOG_ERROR, "No connected fieldbus driver."));
        Connect();
        mpDriver->RefuseAll(true);
        EXPECT_FALSE(mpAccess->AddTimeSynchroRequest());
        EXPECT_FALSE(mpAccess->RemoveTimeSynchroRequest());
        EXPECT_EQ(2, CountLog(LOG_ERROR, "Request failed."));
        EXPECT_EQ(0, mpDriver->TimeSyncCount());
    }
} // namespace AccessTest
