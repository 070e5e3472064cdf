// The twenty Modbus product classes side by side, and what CustomModbusRtu, Corbel, Dunlin
// and Yarrow do differently.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/Product/Bristow/Bristow.h"
#include "ExtensionModule/Product/Corbel/Corbel.h"
#include "ExtensionModule/Product/CustomModbusRtu/CustomModbusRtu.h"
#include "ExtensionModule/Product/Dunlin/Dunlin.h"
#include "ExtensionModule/Product/Fennel/Fennel.h"
#include "ExtensionModule/Product/Garnet/Garnet.h"
#include "ExtensionModule/Product/Hollin/Hollin.h"
#include "ExtensionModule/Product/Ivrel/Ivrel.h"
#include "ExtensionModule/Product/Jorvel/Jorvel.h"
#include "ExtensionModule/Product/Kirrin/Kirrin.h"
#include "ExtensionModule/Product/Larkspur/Larkspur.h"
#include "ExtensionModule/Product/Mistral/Mistral.h"
#include "ExtensionModule/Product/Nimbus/Nimbus.h"
#include "ExtensionModule/Product/Orrin/Orrin.h"
#include "ExtensionModule/Product/Quenby/Quenby.h"
#include "ExtensionModule/Product/Rowan/Rowan.h"
#include "ExtensionModule/Product/Sorrel/Sorrel.h"
#include "ExtensionModule/Product/Tansy/Tansy.h"
#include "ExtensionModule/Product/Wicken/Wicken.h"
#include "ExtensionModule/Product/Yarrow/Yarrow.h"
#include "LogMatchers.h"
#include "ModbusProductFixture.h"
#include "StandInObjects.h"

namespace ModbusProductTest
{
    using namespace ExtensionModule;
    using StandIn::LOG_DEBUG;
    using StandIn::LOG_ERROR;
    using StandIn::LOG_INFORMATION;

    using ProductFactory = std::function<std::unique_ptr<ProductModule::VirtualProduct>()>;

    // Runs the twenty product classes directly, without their plug-ins, through the VirtualProduct
    // interface. A table pairs each class with its product type and a factory like the one
    // returned here, which makes a fresh FinalProduct on every call. Tests over the whole table
    // cover what the classes share; the sections after it cover CustomModbusRtu, then Corbel and
    // Dunlin with their time broadcast, then Yarrow. Most checks read either the calls recorded by
    // the scripted driver or the log, so a test clears the log after its preparations and before
    // the step it examines.
    template <class TProduct> ProductFactory Make()
    {
        return [] { return std::unique_ptr<ProductModule::VirtualProduct>(new FinalProduct<TProduct>()); };
    }

    // mClass is the C++ name, which appears in log origins and test names; mProductType is the
    // text the product reports. The two differ in more than case for CustomModbusRtu.
    struct sProductClass
    {
        const char* mClass;
        const char* mProductType;
        ProductFactory mMake;
    };

    // Names the class in failure messages, instead of the raw bytes of a struct that holds a
    // std::function.
    std::ostream& operator<<(std::ostream& arStream, const sProductClass& arClass)
    {
        return arStream << arClass.mClass;
    }

    // The order matters: the broadcast tests pick Corbel and Dunlin by their positions 2 and 3.
    const sProductClass gscProductClasses[] = {
        {"Bristow", "BRISTOW", Make<Bristow>()},    {"CustomModbusRtu", "CUSTOM_MODBUSRTU", Make<CustomModbusRtu>()},
        {"Corbel", "CORBEL", Make<Corbel>()},       {"Dunlin", "DUNLIN", Make<Dunlin>()},
        {"Fennel", "FENNEL", Make<Fennel>()},       {"Garnet", "GARNET", Make<Garnet>()},
        {"Hollin", "HOLLIN", Make<Hollin>()},       {"Ivrel", "IVREL", Make<Ivrel>()},
        {"Jorvel", "JORVEL", Make<Jorvel>()},       {"Kirrin", "KIRRIN", Make<Kirrin>()},
        {"Larkspur", "LARKSPUR", Make<Larkspur>()}, {"Mistral", "Mistral", Make<Mistral>()},
        {"Nimbus", "NIMBUS", Make<Nimbus>()},       {"Orrin", "ORRIN", Make<Orrin>()},
        {"Quenby", "QUENBY", Make<Quenby>()},       {"Rowan", "ROWAN", Make<Rowan>()},
        {"Sorrel", "SORREL", Make<Sorrel>()},       {"Wicken", "WICKEN", Make<Wicken>()},
        {"Tansy", "TANSY", Make<Tansy>()},          {"Yarrow", "YARROW", Make<Yarrow>()},
    };

    // "PN15ExtensionModule" + length and name of the class + "E::" + operation.
    std::string OriginOf(const std::string& arClass, const std::string& arOperation)
    {
        // This is the form in which GCC and Clang encode a pointer to a class in a namespace, each
        // name preceded by its length. Bristow with AddFieldbusRequest gives
        // "PN15ExtensionModule7BristowE::AddFieldbusRequest".
        return "PN15ExtensionModule" + std::to_string(arClass.size()) + arClass + "E::" + arOperation;
    }

    // --- The twenty classes ------------------------------------------------------------------

    class ProductClassTest : public ModbusProductFixture, public ::testing::WithParamInterface<sProductClass>
    {
    };

    TEST_P(ProductClassTest, TypeAndClone)
    {
        std::unique_ptr<ProductModule::VirtualProduct> wpProduct = GetParam().mMake();
        EXPECT_EQ(GetParam().mProductType, wpProduct->GetProductType());

        // Clone returns a plain pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<ProductModule::VirtualProduct> wpClone(wpProduct->Clone());
        ASSERT_NE(nullptr, wpClone);
        EXPECT_NE(wpProduct.get(), wpClone.get());
        // typeid on a dereferenced polymorphic object yields its real class, so a clone cut down
        // to a base class would fail here even if it reported the right type text.
        EXPECT_EQ(typeid(*wpProduct), typeid(*wpClone));
        EXPECT_EQ(GetParam().mProductType, wpClone->GetProductType());
    }

    // The product's messages name its own class; the access layer's name its product type.
    TEST_P(ProductClassTest, MessagesNameClassAndProductType)
    {
        std::unique_ptr<ProductModule::VirtualProduct> wpProduct = GetParam().mMake();
        const std::string wType = GetParam().mProductType;
        // Only the service message of CustomModbusRtu lacks the space after the comma. Its setting
        // message has the space like all others, which is why the second text below does not use
        // this variable.
        const std::string wSeparator = wType == "CUSTOM_MODBUSRTU" ? "," : ", ";
        ASSERT_TRUE(wpProduct->InitializeCommunication(mpDriver, mCommSettings));
        StandIn::ClearLog();

        // The record is unconfigured and the product has no identity card to complete it from, so
        // the request must be refused. Ids 42 and 43 tell the service message from the setting
        // message.
        EXPECT_FALSE(wpProduct->AddFieldbusRequest(3, 42, ConfigurationModule::sServiceConfigType()));
        EXPECT_FALSE(wpProduct->AddFieldbusRequest(3, 43, ConfigurationModule::sSettingConfigType()));
        const std::vector<StandIn::LogEntry> wEntries =
            TestSupport::EntriesFrom(OriginOf(GetParam().mClass, "AddFieldbusRequest"));
        // Checked fatally, because the lines below index both entries.
        ASSERT_EQ(2u, wEntries.size());
        EXPECT_EQ(LOG_DEBUG, wEntries[0].mLevel);
        EXPECT_EQ("Error : " + wType + " (3" + wSeparator + "42) settings not supplied and not found !", wEntries[0].mText);
        EXPECT_EQ("Error : " + wType + " (3, 43) settings not supplied and not found !", wEntries[1].mText);

        StandIn::ClearLog();
        ASSERT_TRUE(wpProduct->AddFieldbusRequest(1, 2, Service(120)));
        // This line comes from the access layer, hence the search by text instead of by the origin
        // of the product class.
        EXPECT_EQ(1, TestSupport::CountLog(LOG_DEBUG, wType + " (1, 2) request added."));
    }

    // Only Bristow reads on/off settings; the others hand every setting to the backend as it is.
    TEST_P(ProductClassTest, OnOffSettingsAreBristowsAlone)
    {
        std::unique_ptr<ProductModule::VirtualProduct> wpProduct = GetParam().mMake();
        StandIn::SystemData wSetting(5007, ConfigurationModule::VALUE_FORMAT_U16);
        // Channel 4 and id 5007 must agree with the raw data below, since that pair leads the
        // value to this object.
        StandIn::ProductSide(*wpProduct).AttachSetting(4, &wSetting);
        CoreModule::RawData wData;
        wData.SetSystemId(4, 5007);
        wData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
        wData.SetValue(65535.0);

        // Both kinds of product report success; only the stored value tells them apart.
        EXPECT_TRUE(wpProduct->UpdateSettingFromRawData(wData));

        ASSERT_EQ(1u, wSetting.GetUpdates().size());
        // Bristow takes 65535 as an on/off state and stores 0; every other class stores 65535
        // unchanged.
        EXPECT_EQ(std::string(GetParam().mClass) == "Bristow" ? 0.0 : 65535.0, wSetting.GetUpdates()[0].mValue);
    }

    INSTANTIATE_TEST_SUITE_P(Classes, ProductClassTest, ::testing::ValuesIn(gscProductClasses),
                             [](const ::testing::TestParamInfo<sProductClass>& arInfo) {
                                 // The class names are plain identifiers, so they can serve as
                                 // test names without the replacement of characters that
                                 // deliverable names need.
                                 return std::string(arInfo.param.mClass);
                             });

    // --- CustomModbusRtu ---------------------------------------------------------------------

    class CustomModbusRtuTest : public ModbusProductFixture
    {
    protected:
        // A member of the derived fixture, so it is destroyed before the driver and the card in
        // the base fixture.
        FinalProduct<CustomModbusRtu> mProduct;
        // The tests call through the base interface, as the backend does. The reference has to
        // follow mProduct, from which it is initialised.
        ProductModule::VirtualProduct& mrProduct = mProduct;
    };

    TEST_F(CustomModbusRtuTest, ProductTypeComesFromTheBackend)
    {
        // Without a type from the backend the product falls back to its built-in one.
        EXPECT_EQ("CUSTOM_MODBUSRTU", mrProduct.GetProductType());
        StandIn::ProductSide(mrProduct).SetConfiguredProductType("ACME_METER");
        EXPECT_EQ("ACME_METER", mrProduct.GetProductType());
        std::unique_ptr<ProductModule::VirtualProduct> wpClone(mrProduct.Clone());
        // The clone must carry the configured type along; one built from scratch would report
        // CUSTOM_MODBUSRTU again.
        EXPECT_EQ("ACME_METER", wpClone->GetProductType());
    }

    // The product's own message names the backend's type; the access layer still says CUSTOM_MODBUSRTU.
    TEST_F(CustomModbusRtuTest, MessagesWithTheBackendsType)
    {
        // Set before the initialisation, so the last check shows that the access layer keeps the
        // built-in name even when the other type was known from the start.
        StandIn::ProductSide(mrProduct).SetConfiguredProductType("ACME_METER");
        ASSERT_TRUE(mrProduct.InitializeCommunication(mpDriver, mCommSettings));
        StandIn::ClearLog();

        EXPECT_FALSE(mrProduct.AddFieldbusRequest(3, 42, ConfigurationModule::sServiceConfigType()));
        // The same channel and id as the service above, so the two messages differ only in the
        // space after the comma.
        EXPECT_FALSE(mrProduct.AddFieldbusRequest(3, 42, ConfigurationModule::sSettingConfigType()));
        ASSERT_TRUE(mrProduct.AddFieldbusRequest(1, 2, Service(120)));

        EXPECT_EQ(1, TestSupport::CountLog(LOG_DEBUG, "Error : ACME_METER (3,42) settings not supplied and not found !"));
        EXPECT_EQ(1, TestSupport::CountLog(LOG_DEBUG, "Error : ACME_METER (3, 42) settings not supplied and not found !"));
        EXPECT_EQ(1, TestSupport::CountLog(LOG_DEBUG, "CUSTOM_MODBUSRTU (1, 2) request added."));
    }

    // One call with its expected result. The driver is passed in as an argument, and the cases
    // that do not need it leave it unnamed.
    struct sEntryCase
    {
        const char* mOperation;
        std::function<bool(ProductModule::VirtualProduct&, std::shared_ptr<ScriptedModbusDriver>)> mCall;
        bool mExpectedResult;
    };

    // Each of the three operations marks its entry first, also when it then fails.
    TEST_F(CustomModbusRtuTest, EntryMarks)
    {
        // All cases run in this order on one product, so state carries over: the first
        // initialisation fails, the second succeeds, and the updates and the removal work on the
        // initialised product. Moving a row can change its result.
        const std::vector<sEntryCase> wCases = {
            {"InitializeCommunication",
             [](ProductModule::VirtualProduct& arProduct, std::shared_ptr<ScriptedModbusDriver>) {
                 // An empty weak pointer can never be locked, so the product gets no driver and
                 // the call fails.
                 return arProduct.InitializeCommunication(std::weak_ptr<IFieldbusDriver>(), {{"address", "7"}});
             },
             false},
            {"InitializeCommunication",
             [](ProductModule::VirtualProduct& arProduct, std::shared_ptr<ScriptedModbusDriver> apDriver) {
                 return arProduct.InitializeCommunication(apDriver, {{"address", "7"}});
             },
             true},
            {"UpdateCommunication",
             [](ProductModule::VirtualProduct& arProduct, std::shared_ptr<ScriptedModbusDriver>) {
                 // No address is supplied, and the update is expected to fail; the next case
                 // supplies one and succeeds.
                 return arProduct.UpdateCommunication({});
             },
             false},
            {"UpdateCommunication",
             [](ProductModule::VirtualProduct& arProduct, std::shared_ptr<ScriptedModbusDriver>) {
                 return arProduct.UpdateCommunication({{"address", "8"}});
             },
             true},
            {"RemoveFieldbusRequest",
             [](ProductModule::VirtualProduct& arProduct, std::shared_ptr<ScriptedModbusDriver>) {
                 // Nothing was ever requested under channel 9 and id 9.
                 return arProduct.RemoveFieldbusRequest(9, 9);
             },
             false},
        };
        for (const sEntryCase& wCase : wCases)
        {
            // Cleared for each case, so that the first line belongs to this call and not to the
            // one before.
            StandIn::ClearLog();
            EXPECT_EQ(wCase.mExpectedResult, wCase.mCall(mrProduct, mpDriver)) << wCase.mOperation;
            const std::vector<std::string> wLines = TestSupport::LogLines();
            ASSERT_FALSE(wLines.empty()) << wCase.mOperation;
            // The mark has to be the very first line. If it were written after the checks, the
            // failing cases would show another message first or none at all.
            EXPECT_EQ("I|7|" + OriginOf("CustomModbusRtu", wCase.mOperation), wLines[0]);
            // Exactly one entry per call, so a failing call must not log a second line under the
            // same origin.
            EXPECT_EQ(1u, TestSupport::EntriesFrom(OriginOf("CustomModbusRtu", wCase.mOperation)).size()) << wCase.mOperation;
        }

        // A removal that succeeds is marked as well; additions are not.
        StandIn::ClearLog();
        // Works without another initialisation, because the cases above left the product connected
        // to the driver.
        ASSERT_TRUE(mrProduct.AddFieldbusRequest(1, 2, Service(120)));
        EXPECT_TRUE(TestSupport::EntriesFrom(OriginOf("CustomModbusRtu", "AddFieldbusRequest")).empty());
        EXPECT_TRUE(mrProduct.RemoveFieldbusRequest(1, 2));
        const std::vector<StandIn::LogEntry> wRemoval =
            TestSupport::EntriesFrom(OriginOf("CustomModbusRtu", "RemoveFieldbusRequest"));
        ASSERT_EQ(1u, wRemoval.size());
        EXPECT_EQ(LOG_INFORMATION, wRemoval[0].mLevel);
        EXPECT_TRUE(wRemoval[0].mOriginOnly);
    }

    // The counterpart to the test above: the same three operations, including a removal that
    // fails, on a class without entry marks.
    TEST_F(ModbusProductFixture, BristowMarksNoEntries)
    {
        FinalProduct<Bristow> wProduct;
        ProductModule::VirtualProduct& wrProduct = wProduct;
        ASSERT_TRUE(wrProduct.InitializeCommunication(mpDriver, mCommSettings));
        ASSERT_TRUE(wrProduct.UpdateCommunication(mCommSettings));
        EXPECT_FALSE(wrProduct.RemoveFieldbusRequest(9, 9));
        for (const StandIn::LogEntry& wEntry : StandIn::LogEntries())
        {
            // Searches for the end of the encoded class name, "BristowE", so an entry from any
            // method of the class would be found.
            EXPECT_EQ(std::string::npos, wEntry.mOrigin.find("BristowE")) << wEntry.mOrigin;
        }
    }

    // --- Corbel and Dunlin -------------------------------------------------------------------

    class TimeSynchronisedTest : public ModbusProductFixture, public ::testing::WithParamInterface<sProductClass>
    {
    };

    TEST_P(TimeSynchronisedTest, OneBroadcastPerInitialisationWithGroupData)
    {
        std::unique_ptr<ProductModule::VirtualProduct> wpProduct = GetParam().mMake();
        // The card must be in place before the initialisation, because that is when the group data
        // is looked up.
        StandIn::ProductSide(*wpProduct).SetProductIdentityCard(mpCard);
        mpCard->SetGroupData("MODBUSRTU", OneGroup());

        ASSERT_TRUE(wpProduct->InitializeCommunication(mpDriver, mCommSettings));
        EXPECT_EQ(1, mpDriver->TimeSyncCount());
        ASSERT_TRUE(wpProduct->InitializeCommunication(mpDriver, mCommSettings));
        // The count adds up over the driver's life. A second initialisation sends a second
        // broadcast, even with the same driver and settings: 1 becomes 2.
        EXPECT_EQ(2, mpDriver->TimeSyncCount());
    }

    TEST_P(TimeSynchronisedTest, BroadcastOnlyWhenTheCardHasGroupData)
    {
        // mGroupsUnder is the key under which the card files its groups; "OTHER" stands for a card
        // that has groups, but none for this driver. mEmptyTable files a table without entries
        // under that key.
        struct sCase
        {
            const char* mName;
            bool mWithCard;
            bool mExpired;
            const char* mGroupsUnder; // null: the card holds no groups
            bool mEmptyTable;
            int mExpected;
        };
        // The deciding point is whether a table exists, not what is in it: an empty one filed
        // under MODBUSRTU still leads to one broadcast.
        const sCase wCases[] = {
            {"no card", false, false, nullptr, false, 0},          {"no groups for the driver", true, false, "OTHER", false, 0},
            {"expired driver", true, true, "MODBUSRTU", false, 0}, // none added by the expired call
            {"empty table", true, false, "MODBUSRTU", true, 1},    {"groups", true, false, "MODBUSRTU", false, 1},
        };
        for (const sCase& wCase : wCases)
        {
            // A new driver for every case keeps the counts apart. It is declared before the
            // product and so outlives it in each pass.
            auto wpDriver = std::make_shared<ScriptedModbusDriver>();
            auto wpCard = std::make_shared<StandIn::ProductIdentityCard>();
            if (wCase.mGroupsUnder != nullptr)
            {
                wpCard->SetGroupData(wCase.mGroupsUnder, wCase.mEmptyTable ? ConfigurationModule::GroupsConfigMap() : OneGroup());
            }
            std::unique_ptr<ProductModule::VirtualProduct> wpProduct = GetParam().mMake();
            if (wCase.mWithCard)
            {
                StandIn::ProductSide(*wpProduct).SetProductIdentityCard(wpCard);
            }
            if (wCase.mExpired)
            {
                // The first call succeeds with a live driver, so that the later failure meets a
                // product that already has a connection.
                ASSERT_TRUE(wpProduct->InitializeCommunication(wpDriver, mCommSettings));
                const int wBefore = wpDriver->TimeSyncCount();
                // The only shared pointer is a temporary that dies at the end of this statement,
                // so the weak pointer has expired before it is used.
                std::weak_ptr<ScriptedModbusDriver> wpGone = std::make_shared<ScriptedModbusDriver>();
                EXPECT_FALSE(wpProduct->InitializeCommunication(wpGone, mCommSettings));
                // The failed call must not send a broadcast through the earlier driver either. The
                // count is compared with the one taken just before, not with mExpected.
                EXPECT_EQ(wBefore, wpDriver->TimeSyncCount()) << wCase.mName;
                continue;
            }
            EXPECT_TRUE(wpProduct->InitializeCommunication(wpDriver, mCommSettings)) << wCase.mName;
            EXPECT_EQ(wCase.mExpected, wpDriver->TimeSyncCount()) << wCase.mName;
        }
    }

    // The broadcast is withdrawn before the product's requests.
    TEST_P(TimeSynchronisedTest, DestructorWithdrawsTheBroadcastFirst)
    {
        std::unique_ptr<ProductModule::VirtualProduct> wpProduct = GetParam().mMake();
        // There is no identity card here, so no broadcast is sent. The destructor asks for the
        // withdrawal all the same.
        ASSERT_TRUE(wpProduct->InitializeCommunication(mpDriver, mCommSettings));
        ASSERT_TRUE(wpProduct->AddFieldbusRequest(1, 2, Service(120)));
        // CallsFrom counts from 1. If the request above was call 1, wFirst is 2 and only the calls
        // made by the destructor remain.
        const int wFirst = mpDriver->CallCount() + 1;

        wpProduct.reset();

        const std::vector<ScriptedModbusDriver::sCall> wCalls = CallsFrom(*mpDriver, wFirst);
        // One withdrawal for the broadcast and one for the single request, nothing else.
        ASSERT_EQ(2u, wCalls.size());
        EXPECT_EQ(MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC, wCalls[0].mType);
        // The driver accepts the withdrawal although no broadcast was running.
        EXPECT_EQ(ScriptedModbusDriver::ErrorType::NO_ERROR, wCalls[0].mResult);
        EXPECT_EQ(MODBUS_REQ_REMOVE, wCalls[1].mType);
        // The fixture still holds the driver, so it can be questioned after the product is gone.
        EXPECT_TRUE(mpDriver->LiveIds().empty());
    }

    // Never initialised: the withdrawal is still asked for, and fails for want of a driver.
    TEST_P(TimeSynchronisedTest, DestructorWithoutDriverStillAsks)
    {
        // Creates a product and destroys it in the same statement, so the log holds only what
        // construction and destruction wrote.
        GetParam().mMake().reset();
        EXPECT_EQ(1, TestSupport::CountLog(LOG_ERROR, "No connected fieldbus driver."));
        // One entry from SendRequest means one attempt: the destructor does not try again after
        // the failure.
        EXPECT_EQ(1u, TestSupport::EntriesFrom("PN15ExtensionModule13VormModbusRtuE::SendRequest").size());
    }

    // Positions 2 and 3 of the table are Corbel and Dunlin.
    INSTANTIATE_TEST_SUITE_P(Classes, TimeSynchronisedTest, ::testing::Values(gscProductClasses[2], gscProductClasses[3]),
                             [](const ::testing::TestParamInfo<sProductClass>& arInfo) {
                                 return std::string(arInfo.param.mClass);
                             });

    TEST_F(ModbusProductFixture, OtherProductsSendNoBroadcast)
    {
        for (const sProductClass& wClass : gscProductClasses)
        {
            // These two do send a broadcast and are covered by the tests above.
            if (std::string(wClass.mClass) == "Corbel" || std::string(wClass.mClass) == "Dunlin")
            {
                continue;
            }
            auto wpDriver = std::make_shared<ScriptedModbusDriver>();
            std::unique_ptr<ProductModule::VirtualProduct> wpProduct = wClass.mMake();
            StandIn::ProductSide(*wpProduct).SetProductIdentityCard(mpCard);
            // Supplies the group data that makes Corbel and Dunlin broadcast, so silence here
            // comes from the class and not from a missing precondition.
            mpCard->SetGroupData("MODBUSRTU", OneGroup());
            ASSERT_TRUE(wpProduct->InitializeCommunication(wpDriver, mCommSettings));
            // Destroyed before the count is read, so a withdrawal sent by the destructor would be
            // noticed as well.
            wpProduct.reset();
            // No call of any kind is expected: with no requests added, neither initialising nor
            // destroying these products reaches the driver.
            EXPECT_EQ(0, wpDriver->CallCount()) << wClass.mClass;
        }
    }

    // --- Yarrow ------------------------------------------------------------------------------

    TEST_F(ModbusProductFixture, YarrowIgnoresRegisterGroups)
    {
        // The inspectable variant gives a view into the access layer, which the VirtualProduct
        // interface does not offer.
        Inspectable<Yarrow> wProduct;
        ProductModule::VirtualProduct& wrProduct = wProduct;
        StandIn::ProductSide(wrProduct).SetProductIdentityCard(mpCard);
        mpCard->SetGroupData("MODBUSRTU", OneGroup());

        EXPECT_TRUE(wrProduct.InitializeCommunication(mpDriver, mCommSettings));
        // Fails for want of an address. The product stays usable: the requests below are added
        // after this call.
        EXPECT_FALSE(wrProduct.InitializeCommunication(mpDriver, {}));
        // Zero after a successful and a failed initialisation: the card is not even asked, so the
        // group filed above cannot have any effect.
        EXPECT_EQ(0, mpCard->GetGroupDataCalls());
        EXPECT_FALSE(wProduct.IsGroupingOn());

        // Four requests of one group: each goes to the driver on its own, none is withdrawn.
        for (std::uint16_t wId = 1; wId <= 4; ++wId)
        {
            // The ids 1 to 4 give the addresses 100 to 103, all inside the group's range of 100 to
            // 109 and marked with group 1, so they would be candidates for one shared read.
            ASSERT_TRUE(wrProduct.AddFieldbusRequest(1, wId, Service(static_cast<std::uint16_t>(99 + wId), 1)));
        }
        const std::vector<ScriptedModbusDriver::sCall> wCalls = mpDriver->Calls();
        EXPECT_EQ(4, CountCalls(wCalls, MODBUS_REQ_DATA_CYCLIC_READ));
        // A removal would show that single reads had been replaced by a group read.
        EXPECT_EQ(0, CountCalls(wCalls, MODBUS_REQ_REMOVE));
        EXPECT_EQ(4u, mpDriver->LiveIds().size());
    }
} // namespace ModbusProductTest
