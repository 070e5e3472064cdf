// The Modbus product pattern on its home member Bristow: communication start, record
// completion, copies and its own setting delivery.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/Product/Bristow/Bristow.h"
#include "LogMatchers.h"
#include "ModbusProductFixture.h"
#include "StandInObjects.h"

namespace ModbusProductTest
{
    using ExtensionModule::Bristow;
    using ExtensionModule::Inspectable;
    using StandIn::LOG_DEBUG;
    using StandIn::LOG_ERROR;

    // Log origins are built from the type name of a Bristow pointer in the Itanium mangling used
    // by GCC and Clang: P for pointer, N...E around the nested name, and 15 and 7 as the lengths
    // of its two parts. Each test appends the method name. The type named is Bristow, although the
    // object under test is an Inspectable<Bristow>.
    const std::string gscOrigin = "PN15ExtensionModule7BristowE::";

    // Two views of one product: mProduct gives access to the grouping state and to Clone(), while
    // mrProduct makes the calls through the VirtualProduct interface. As a member of the derived
    // fixture, the product is destroyed before the members of the base fixture.
    class BristowTest : public ModbusProductFixture
    {
    protected:
        Inspectable<Bristow> mProduct;
        // Must stay below mProduct: members are initialised in declaration order, and this
        // reference binds to that object.
        ProductModule::VirtualProduct& mrProduct = mProduct;
    };

    // --- InitializeCommunication -------------------------------------------------------------

    enum eDriverKind
    {
        // The weak pointer handed over no longer has an owner by the time of the call.
        DRIVER_EXPIRED,
        DRIVER_FOREIGN, // live, named "LOCALIO"
        DRIVER_MODBUS,  // the fixture's "MODBUSRTU" driver
    };

    enum eCardKind
    {
        // The product gets no card. The fixture's mpCard still exists and is still filled, so its
        // call counter can show that it was not asked.
        CARD_NONE,
        CARD_WITH_GROUPS,    // groups under the name of the case's driver
        CARD_WITHOUT_GROUPS, // groups under another name only
    };

    // One row of the table. The three expectations describe the second InitializeCommunication()
    // of the test, not the one that prepares the product.
    struct sInitCase
    {
        // Becomes the suffix of the test name, so it has to be unique and made of characters
        // GoogleTest accepts there: letters, digits and underscores.
        const char* mName;
        eDriverKind mDriver;
        bool mWithAddress;
        eCardKind mCard;
        bool mExpectedResult;
        // Whether the card is asked for its groups, which is independent of the result:
        // "NoAddress" is refused and still asks.
        bool mExpectGroupsAsked;
        bool mExpectGrouping;
    };

    // WithParamInterface rather than TestWithParam, because BristowTest already brings in
    // ::testing::Test and a second copy of that base would make the fixture ambiguous.
    class BristowInitializeTest : public BristowTest, public ::testing::WithParamInterface<sInitCase>
    {
    };

    // Each case starts from a product already bound to the MODBUSRTU driver, so that a refused
    // call still leaves a driver to serve the requests.
    TEST_P(BristowInitializeTest, ResultAndRegisterGroups)
    {
        const sInitCase& wCase = GetParam();
        if (wCase.mCard != CARD_NONE)
        {
            StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
        }
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        // Pins the starting point: the test has not put groups on the card yet, so grouping seen
        // later can only come from the second call.
        ASSERT_FALSE(mProduct.IsGroupingOn());

        // Held for the whole test, so that the weak pointer made from it stays live and its call
        // count can be read at the end.
        std::shared_ptr<ScriptedModbusDriver> wpForeign = std::make_shared<ScriptedModbusDriver>("LOCALIO");
        std::weak_ptr<ExtensionModule::IFieldbusDriver> wpCaseDriver;
        std::string wDriverName = "MODBUSRTU";
        if (wCase.mDriver == DRIVER_EXPIRED)
        {
            // The only owner of this driver. It goes out of scope at the closing brace, which
            // leaves wpCaseDriver expired.
            auto wpGone = std::make_shared<ScriptedModbusDriver>();
            wpCaseDriver = wpGone;
        }
        else if (wCase.mDriver == DRIVER_FOREIGN)
        {
            wpCaseDriver = wpForeign;
            wDriverName = "LOCALIO";
        }
        else
        {
            wpCaseDriver = mpDriver;
        }
        // Groups are filed by driver name. A row without usable groups files them under "OTHER",
        // so the card does hold groups but a lookup by the driver's name finds none. In "Expired"
        // they are under "MODBUSRTU", so it is not an empty card that keeps grouping off.
        mpCard->SetGroupData(wCase.mCard == CARD_WITH_GROUPS ? wDriverName : std::string("OTHER"), OneGroup());
        // The first InitializeCommunication() may already have asked the card, so only the
        // difference from this count belongs to the call under test.
        const int wAskedBefore = mpCard->GetGroupDataCalls();
        StandIn::ClearLog();

        // Left empty, this dictionary is the case without an address.
        ConfigurationModule::DictionnaryType wSettings;
        if (wCase.mWithAddress)
        {
            wSettings = mCommSettings;
        }
        EXPECT_EQ(wCase.mExpectedResult, mrProduct.InitializeCommunication(wpCaseDriver, wSettings));

        EXPECT_EQ(wCase.mExpectGroupsAsked ? 1 : 0, mpCard->GetGroupDataCalls() - wAskedBefore);
        EXPECT_EQ(wCase.mExpectGrouping, mProduct.IsGroupingOn());
        if (wCase.mExpectGrouping)
        {
            // The group supplied by OneGroup() is stored under key 1.
            EXPECT_EQ(1u, mProduct.Groups().count(1));
        }
        // Refusals are the access layer's to report.
        EXPECT_TRUE(TestSupport::EntriesFrom(gscOrigin + "InitializeCommunication").empty());
        // Starting communication sends no request, not even to the foreign driver whose name was
        // used to look up the groups.
        EXPECT_EQ(0, wpForeign->CallCount());
    }

    // The result is true only in the rows with the MODBUSRTU driver and an address. The card is
    // asked in the rows with both a live driver and a card, and grouping follows when that card
    // holds groups under the driver's name. "ForeignDriver" and "NoAddress" keep these conditions
    // apart: both are refused, yet both end with grouping on.
    INSTANTIATE_TEST_SUITE_P(
        Cases, BristowInitializeTest,
        ::testing::Values(
            //        name                     driver          address card                 result groups asked, grouping
            sInitCase{"Expired", DRIVER_EXPIRED, true, CARD_WITH_GROUPS, false, false, false},
            sInitCase{"ForeignDriver", DRIVER_FOREIGN, true, CARD_WITH_GROUPS, false, true, true},
            sInitCase{"NoAddress", DRIVER_MODBUS, false, CARD_WITH_GROUPS, false, true, true},
            sInitCase{"Accepted", DRIVER_MODBUS, true, CARD_WITH_GROUPS, true, true, true},
            sInitCase{"AcceptedCardWithoutGroups", DRIVER_MODBUS, true, CARD_WITHOUT_GROUPS, true, true, false},
            sInitCase{"AcceptedWithoutCard", DRIVER_MODBUS, true, CARD_NONE, true, false, false},
            sInitCase{"NoAddressWithoutCard", DRIVER_MODBUS, false, CARD_NONE, false, false, false}),
        [](const ::testing::TestParamInfo<sInitCase>& arInfo) { return std::string(arInfo.param.mName); });

    // A group of the card folds its fourth request into one block read, also when the call that
    // handed the groups over was refused for want of an address.
    TEST_F(BristowTest, GroupsHandedOverByARefusedCallFoldRequests)
    {
        StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        // Set after the accepted call, so that only the refused call below, with its empty
        // settings, can pick the groups up.
        mpCard->SetGroupData("MODBUSRTU", OneGroup());
        ASSERT_FALSE(mrProduct.InitializeCommunication(mpDriver, {}));

        for (std::uint16_t wId = 1; wId <= 4; ++wId)
        {
            // Identifiers 1 to 4 ask for addresses 100 to 103, since 99 + 1 = 100 and 99 + 4 =
            // 103.
            ASSERT_TRUE(mrProduct.AddFieldbusRequest(1, wId, Service(static_cast<std::uint16_t>(99 + wId), 1)));
        }
        const std::vector<ScriptedModbusDriver::sCall> wCalls = mpDriver->Calls();
        // The first three requests went out on their own. The fourth completes the folding, so
        // those three are withdrawn before the block read replaces them.
        EXPECT_EQ(3, CountCalls(wCalls, ExtensionModule::MODBUS_REQ_REMOVE));
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // sent.
        ASSERT_FALSE(wCalls.empty());
        EXPECT_EQ("100", Parameter(wCalls.back(), ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS));
        // The block starts at the first request's address and has length 10, although only four
        // requests were added: its extent is not the sum of the requests.
        EXPECT_EQ("10", Parameter(wCalls.back(), ExtensionModule::MODBUS_REQ_PARAM_DATA_LENGTH));
    }

    // --- AddFieldbusRequest ------------------------------------------------------------------

    TEST_F(BristowTest, ConfiguredServiceGoesOutAsCyclicReadWhateverItsType)
    {
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        ConfigurationModule::sServiceConfigType wService = Service(120);
        // A type that differs from the expected one, so the cyclic read below shows that the
        // product overrides the type of a supplied service.
        wService.mType = eRequestType::REQUEST_TYPE_WRITE_DATA;
        EXPECT_TRUE(mrProduct.AddFieldbusRequest(1, 2, wService));

        // Exactly one call also shows that InitializeCommunication() sent nothing by itself.
        ASSERT_EQ(1, mpDriver->CallCount());
        const ScriptedModbusDriver::sCall wCall = mpDriver->Calls().back();
        EXPECT_EQ(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ, wCall.mType);
        EXPECT_EQ("120", Parameter(wCall, ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS));
        // The slave address comes from the communication settings handed to
        // InitializeCommunication(), not from the service record.
        EXPECT_EQ("7", Parameter(wCall, ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS));
    }

    TEST_F(BristowTest, UnconfiguredServiceIsCompletedFromTheCardAsCyclicRead)
    {
        StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
        // The type given here selects the card's records: the lookup succeeds only if the record
        // is filed under the same fieldbus type.
        StandIn::ProductSide(mrProduct).ConnectFieldbus(gscFieldbusType, mpDriver);
        ConfigurationModule::sServiceConfigType wOnCard = Service(230);
        // Deliberately not a cyclic type. The request must still go out as a cyclic read, so the
        // type is overridden for records taken from the card as well.
        wOnCard.mType = eRequestType::REQUEST_TYPE_READ_DATA_LONG_TIME_ADD;
        mpCard->SetServiceData(gscFieldbusType, 3, 42, wOnCard);
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));

        // A default-constructed record counts as not configured, which triggers the lookup of (3,
        // 42) on the card.
        EXPECT_TRUE(mrProduct.AddFieldbusRequest(3, 42, ConfigurationModule::sServiceConfigType()));

        ASSERT_EQ(1, mpDriver->CallCount());
        const ScriptedModbusDriver::sCall wCall = mpDriver->Calls().back();
        EXPECT_EQ(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ, wCall.mType);
        EXPECT_EQ("230", Parameter(wCall, ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS));
        EXPECT_TRUE(TestSupport::EntriesFrom(gscOrigin + "AddFieldbusRequest").empty());
    }

    TEST_F(BristowTest, UnconfiguredSettingIsCompletedFromTheCard)
    {
        StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
        StandIn::ProductSide(mrProduct).ConnectFieldbus(gscFieldbusType, mpDriver);
        mpCard->SetSettingData(gscFieldbusType, 3, 43, Setting(310));
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));

        // The argument type selects the overload for settings, which looks in the card's setting
        // data instead of its service data.
        EXPECT_TRUE(mrProduct.AddFieldbusRequest(3, 43, ConfigurationModule::sSettingConfigType()));

        ASSERT_EQ(1, mpDriver->CallCount());
        const ScriptedModbusDriver::sCall wCall = mpDriver->Calls().back();
        // Settings go out as long-time reads, where services go out as cyclic reads.
        EXPECT_EQ(ExtensionModule::MODBUS_REQ_DATA_LONG_TIME_READ, wCall.mType);
        EXPECT_EQ("310", Parameter(wCall, ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS));
    }

    // The ways in which the lookup of (3, 42) can fail. Each one spoils a single condition, so a
    // refusal can be traced to it.
    enum eCardHolding
    {
        HOLDS_NO_CARD,
        HOLDS_OTHER_IDENTIFIER,
        HOLDS_OTHER_FIELDBUS_TYPE,
    };

    struct sRefusedCase
    {
        const char* mName;
        // Selects the AddFieldbusRequest() overload: true for a setting, false for a service.
        bool mSetting;
        eCardHolding mCard;
    };

    class BristowRefusedRecordTest : public BristowTest, public ::testing::WithParamInterface<sRefusedCase>
    {
    };

    // A record neither supplied nor on the card is reported and refused; nothing reaches the driver.
    TEST_P(BristowRefusedRecordTest, LogsAndRefuses)
    {
        const sRefusedCase& wCase = GetParam();
        StandIn::ProductSide(mrProduct).ConnectFieldbus(gscFieldbusType, mpDriver);
        if (wCase.mCard != HOLDS_NO_CARD)
        {
            StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
            const std::string wType = wCase.mCard == HOLDS_OTHER_FIELDBUS_TYPE ? std::string("LOCALIO") : gscFieldbusType;
            // Only one part of the key is wrong at a time: identifier 41 under the right fieldbus
            // type, or identifier 42 under "LOCALIO". Channel 3 matches in both cases.
            const std::uint16_t wId = wCase.mCard == HOLDS_OTHER_IDENTIFIER ? 41 : 42;
            // The service and the setting are both stored under the same key, so the same card
            // serves either overload.
            mpCard->SetServiceData(wType, 3, wId, Service(230));
            mpCard->SetSettingData(wType, 3, wId, Setting(230));
        }
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        StandIn::ClearLog();

        const bool wResult = wCase.mSetting ? mrProduct.AddFieldbusRequest(3, 42, ConfigurationModule::sSettingConfigType())
                                            : mrProduct.AddFieldbusRequest(3, 42, ConfigurationModule::sServiceConfigType());
        EXPECT_FALSE(wResult);
        EXPECT_EQ(0, mpDriver->CallCount());
        const std::vector<StandIn::LogEntry> wEntries = TestSupport::EntriesFrom(gscOrigin + "AddFieldbusRequest");
        ASSERT_EQ(1u, wEntries.size());
        // The refusal is a debug entry of the extension module, and its text carries the product
        // type and the requested channel and identifier. Code that filters the log by level or
        // module depends on this.
        EXPECT_EQ(LOG_DEBUG, wEntries[0].mLevel);
        EXPECT_EQ(LoggingModule::LOG_MODULE_EXTENSION, wEntries[0].mModule);
        EXPECT_EQ("Error : BRISTOW (3, 42) settings not supplied and not found !", wEntries[0].mText);
    }

    // Two overloads times three ways of missing the record give the six rows.
    INSTANTIATE_TEST_SUITE_P(Cases, BristowRefusedRecordTest,
                             ::testing::Values(sRefusedCase{"ServiceWithoutCard", false, HOLDS_NO_CARD},
                                               sRefusedCase{"ServiceNotOnCard", false, HOLDS_OTHER_IDENTIFIER},
                                               sRefusedCase{"ServiceOfOtherFieldbus", false, HOLDS_OTHER_FIELDBUS_TYPE},
                                               sRefusedCase{"SettingWithoutCard", true, HOLDS_NO_CARD},
                                               sRefusedCase{"SettingNotOnCard", true, HOLDS_OTHER_IDENTIFIER},
                                               sRefusedCase{"SettingOfOtherFieldbus", true, HOLDS_OTHER_FIELDBUS_TYPE}),
                             [](const ::testing::TestParamInfo<sRefusedCase>& arInfo) {
                                 return std::string(arInfo.param.mName);
                             });

    TEST_F(BristowTest, RemovalAndNewAddressReachTheDriver)
    {
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        ASSERT_TRUE(mrProduct.AddFieldbusRequest(1, 2, Service(120)));
        // A second request, so that the new address is checked on more than one live request and
        // one remains after the removal.
        ASSERT_TRUE(mrProduct.AddFieldbusRequest(1, 3, Service(121)));

        // The new address is applied to requests that are already live, without another
        // InitializeCommunication().
        EXPECT_TRUE(mrProduct.UpdateCommunication({{"address", "9"}}));
        for (const auto& wLive : mpDriver->LiveRequests())
        {
            std::string wAddress;
            wLive.second->GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
            EXPECT_EQ("9", wAddress);
        }

        EXPECT_TRUE(mrProduct.RemoveFieldbusRequest(1, 2));
        // The first call already withdrew this request, so repeating it finds nothing and returns
        // false.
        EXPECT_FALSE(mrProduct.RemoveFieldbusRequest(1, 2));
        ASSERT_EQ(1u, mpDriver->LiveIds().size());
        // The survivor is recognised by the identifier in its container: 3, the request that was
        // not removed.
        EXPECT_EQ(3, mpDriver->LiveContainer(mpDriver->LiveIds()[0])->GetTheContainerRawData().GetIdentifier());
    }

    // --- Copies ------------------------------------------------------------------------------

    TEST_F(BristowTest, CloneHasAFreshAccessLayerBoundToItself)
    {
        StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
        mpCard->SetGroupData("MODBUSRTU", OneGroup());
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        ASSERT_TRUE(mrProduct.AddFieldbusRequest(1, 2, Service(120)));
        ASSERT_TRUE(mProduct.IsGroupingOn());
        // Taken after the original's request went out, so that the refused call on the clone can
        // be shown to add nothing.
        const int wCallsBefore = mpDriver->CallCount();

        // Clone() returns a raw pointer that the caller owns.
        std::unique_ptr<Bristow> wpClone(mProduct.Clone());
        ASSERT_NE(nullptr, wpClone);
        ProductModule::VirtualProduct& wrClone = *wpClone;
        EXPECT_EQ("BRISTOW", wrClone.GetProductType());
        // The clone points to the same card object, whereas driver and communication settings do
        // not come along.
        EXPECT_EQ(mpCard, wrClone.GetProductIdentityCard());

        // No driver, no settings: the request is built and refused for want of a driver.
        StandIn::ClearLog();
        EXPECT_FALSE(wrClone.AddFieldbusRequest(1, 3, Service(121)));
        EXPECT_EQ(1, TestSupport::CountLog(LOG_ERROR, "No connected fieldbus driver."));
        EXPECT_EQ(wCallsBefore, mpDriver->CallCount());

        // Its own answers reach the clone, not the product it was copied from.
        std::vector<const ProductModule::VirtualProduct*> wReceivers;
        StandIn::SetRawDataObserver([&wReceivers](ProductModule::VirtualProduct& arProduct, const CoreModule::RawData&,
                                                  CoreModule::eSystemDataType) { wReceivers.push_back(&arProduct); });
        ASSERT_TRUE(wrClone.InitializeCommunication(mpDriver, mCommSettings));
        ASSERT_TRUE(wrClone.AddFieldbusRequest(1, 3, Service(121)));
        // The clone's request was the last one sent, so the last recorded call carries its id.
        const std::uint64_t wCloneId = mpDriver->Calls().back().mId;
        ASSERT_TRUE(mpDriver->Answer(wCloneId, ScriptedModbusDriver::ErrorType::NO_ERROR, {0x00, 0x05}));
        // Products are compared by address. The list must hold the clone exactly once, which also
        // rules out a second delivery to the original.
        EXPECT_EQ(std::vector<const ProductModule::VirtualProduct*>{&wrClone}, wReceivers);

        // Going, the clone withdraws its own request only.
        wpClone.reset();
        // The original's request, identifier 2, must still be live, because both products share
        // this driver.
        EXPECT_EQ(1u, mpDriver->LiveIds().size());
        EXPECT_EQ(2, mpDriver->LiveContainer(mpDriver->LiveIds()[0])->GetTheContainerRawData().GetIdentifier());
    }

    TEST_F(BristowTest, CopyStartsWithGroupingOff)
    {
        StandIn::ProductSide(mrProduct).SetProductIdentityCard(mpCard);
        mpCard->SetGroupData("MODBUSRTU", OneGroup());
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        // Makes the check on the copy meaningful: the source has grouping on at the moment it is
        // copied.
        ASSERT_TRUE(mProduct.IsGroupingOn());

        Inspectable<Bristow> wCopy(mProduct);
        EXPECT_FALSE(wCopy.IsGroupingOn());
        EXPECT_TRUE(wCopy.Groups().empty());
    }

    // --- UpdateSettingFromRawData ------------------------------------------------------------

    struct sSettingCase
    {
        const char* mName;
        ConfigurationModule::eValueFormatType mFormat;
        std::uint16_t mId;
        double mRawValue;
        // Expected to reach the datum unchanged, whether it is valid, error, timeout or not
        // available.
        int mStatus;
        double mExpectedValue; // numeric path
    };

    class BristowSettingTest : public BristowTest, public ::testing::WithParamInterface<sSettingCase>
    {
    };

    TEST_P(BristowSettingTest, DeliversToTheSystemDatum)
    {
        const sSettingCase& wCase = GetParam();
        // The format belongs to the datum, not to the raw data, and it decides whether text or a
        // number is delivered.
        StandIn::SystemData wSetting(wCase.mId, wCase.mFormat);
        StandIn::ProductSide(mrProduct).AttachSetting(4, &wSetting);
        CoreModule::RawData wData;
        // Channel and identifier must both match the attached setting, because they form the key
        // of the lookup.
        wData.SetSystemId(4, wCase.mId);
        wData.SetStatus(wCase.mStatus);
        wData.SetValue(wCase.mRawValue);
        const bool wTextPath = wCase.mFormat == ConfigurationModule::VALUE_FORMAT_STRING ||
                               wCase.mFormat == ConfigurationModule::VALUE_FORMAT_VERSION;
        if (wTextPath)
        {
            // Text rows carry a number and a text, so the update shows which of the two the
            // product chose.
            wData.SetValue(std::string("1.4.12"));
        }

        EXPECT_TRUE(mrProduct.UpdateSettingFromRawData(wData));

        const std::vector<StandIn::SystemData::sUpdate> wUpdates = wSetting.GetUpdates();
        // One call must produce exactly one update.
        ASSERT_EQ(1u, wUpdates.size());
        EXPECT_EQ(wCase.mStatus, wUpdates[0].mStatus);
        // The time stamp is the one held by the raw data, not the moment of delivery.
        EXPECT_EQ(wData.GetTimeStamp(), wUpdates[0].mTimeStamp);
        EXPECT_EQ(wTextPath, wUpdates[0].mIsText);
        if (wTextPath)
        {
            EXPECT_EQ("1.4.12", wUpdates[0].mText);
        }
        else
        {
            // Exact comparison works here because 0, 1, 12.5 and 65535 are exact in a double. The
            // NaN row expects 1.0, so NaN itself is not compared.
            EXPECT_EQ(wCase.mExpectedValue, wUpdates[0].mValue);
        }
        EXPECT_TRUE(StandIn::LogEntries().empty());
    }

    // NaN equals nothing, so it does not match 65535 and an on/off setting that holds it is
    // delivered as on, 1.0.
    const double gscNaN = std::numeric_limits<double>::quiet_NaN();

    // The on/off rows use 5003, 5007, 5009 and 5013. "Plain5008" sits between them and keeps
    // 65535, so the rule goes by single identifiers, not by a range. "Version5003" and
    // "String5007" combine an on/off identifier with 65535: were the identifier tested first, they
    // would arrive as the number 0. Their expected value is not read.
    INSTANTIATE_TEST_SUITE_P(
        Cases, BristowSettingTest,
        ::testing::Values(
            // On/off settings: 65535 is off, anything else on, whatever the status.
            sSettingCase{"Off5007", ConfigurationModule::VALUE_FORMAT_U16, 5007, 65535.0, CoreModule::RAW_DATA_STATUS_VALID, 0.0},
            sSettingCase{"Zero5007", ConfigurationModule::VALUE_FORMAT_U16, 5007, 0.0, CoreModule::RAW_DATA_STATUS_VALID, 1.0},
            sSettingCase{"Twelve5003", ConfigurationModule::VALUE_FORMAT_U16, 5003, 12.0, CoreModule::RAW_DATA_STATUS_VALID, 1.0},
            sSettingCase{"NaN5009", ConfigurationModule::VALUE_FORMAT_U16, 5009, gscNaN,
                         CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE, 1.0},
            sSettingCase{"Off5013Timeout", ConfigurationModule::VALUE_FORMAT_S32, 5013, 65535.0,
                         CoreModule::RAW_DATA_STATUS_TIMEOUT, 0.0},
            sSettingCase{"Error5013", ConfigurationModule::VALUE_FORMAT_U16, 5013, 0.0, CoreModule::RAW_DATA_STATUS_ERROR, 1.0},
            // Every other identifier takes the value as it is.
            sSettingCase{"Plain5008", ConfigurationModule::VALUE_FORMAT_U16, 5008, 65535.0, CoreModule::RAW_DATA_STATUS_VALID,
                         65535.0},
            sSettingCase{"Plain4001", ConfigurationModule::VALUE_FORMAT_U16, 4001, 12.5, CoreModule::RAW_DATA_STATUS_ERROR, 12.5},
            // The format test comes first: text settings keep their text.
            sSettingCase{"Version5003", ConfigurationModule::VALUE_FORMAT_VERSION, 5003, 65535.0,
                         CoreModule::RAW_DATA_STATUS_VALID, 0.0},
            sSettingCase{"String5007", ConfigurationModule::VALUE_FORMAT_STRING, 5007, 65535.0, CoreModule::RAW_DATA_STATUS_VALID,
                         0.0}),
        [](const ::testing::TestParamInfo<sSettingCase>& arInfo) { return std::string(arInfo.param.mName); });

    TEST_F(BristowTest, SettingWithoutSystemDatumIsReported)
    {
        StandIn::SystemData wOther(5007, ConfigurationModule::VALUE_FORMAT_U16);
        StandIn::ProductSide(mrProduct).AttachSetting(4, &wOther);
        CoreModule::RawData wData;
        // Same identifier but channel 5 instead of 4: the datum attached to the other channel must
        // not be used in its place.
        wData.SetSystemId(5, 5007);
        wData.SetValue(1.0);

        EXPECT_FALSE(mrProduct.UpdateSettingFromRawData(wData));

        EXPECT_TRUE(wOther.GetUpdates().empty());
        const std::vector<StandIn::LogEntry> wEntries = StandIn::LogEntries();
        ASSERT_EQ(1u, wEntries.size());
        EXPECT_EQ(LOG_ERROR, wEntries[0].mLevel);
        // This error is logged under the product module, unlike the refused records of
        // AddFieldbusRequest(), which are logged under the extension module.
        EXPECT_EQ(LoggingModule::LOG_MODULE_PRODUCT, wEntries[0].mModule);
        EXPECT_EQ(gscOrigin + "UpdateSettingFromRawData", wEntries[0].mOrigin);
        EXPECT_EQ("Unable to find system data corresponding to (5, 5007)", wEntries[0].mText);
    }

    // The backend may keep an entry without a datum.
    class BristowWithEmptyEntry : public Bristow
    {
    public:
        // The key exists but its pointer is null, so a lookup succeeds and the pointer itself
        // still has to be tested before use.
        void AddEmptySettingEntry(int aChannelId, std::uint16_t aId) { mSettingMap[{aChannelId, aId}] = nullptr; }
    };

    // Both this case and a missing key return false, but only the missing key writes an error to
    // the log.
    TEST_F(BristowTest, SettingEntryWithoutDatumIsRefusedSilently)
    {
        ExtensionModule::FinalProduct<BristowWithEmptyEntry> wProduct;
        wProduct.AddEmptySettingEntry(4, 5007);
        CoreModule::RawData wData;
        wData.SetSystemId(4, 5007);

        EXPECT_FALSE(static_cast<ProductModule::VirtualProduct&>(wProduct).UpdateSettingFromRawData(wData));
        EXPECT_TRUE(StandIn::LogEntries().empty());
    }

    // The whole road: an answer of 0xFFFF to an on/off setting arrives as off.
    TEST_F(BristowTest, AnsweredOnOffSettingArrivesThroughTheAccessLayer)
    {
        StandIn::SystemData wSetting(5007, ConfigurationModule::VALUE_FORMAT_U16);
        StandIn::ProductSide(mrProduct).AttachSetting(4, &wSetting);
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        ASSERT_TRUE(mrProduct.AddFieldbusRequest(4, 5007, Setting(500)));

        // The two bytes form 65535, the off value of identifier 5007, so the datum receives 0.0.
        // Without the on/off rule it would receive 65535.
        ASSERT_TRUE(mpDriver->Answer(mpDriver->Calls().back().mId, ScriptedModbusDriver::ErrorType::NO_ERROR, {0xFF, 0xFF}));

        // Read straight after Answer(), so the delivery has to be finished when that call returns.
        const std::vector<StandIn::SystemData::sUpdate> wUpdates = wSetting.GetUpdates();
        ASSERT_EQ(1u, wUpdates.size());
        EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, wUpdates[0].mStatus);
        EXPECT_EQ(0.0, wUpdates[0].mValue);
    }
} // namespace ModbusProductTest
