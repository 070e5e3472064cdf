// The stand-in's product base, identity card and extension manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/Common/ModbusContainer.h"
#include "ExtensionModule/ExtensionManager.h"
#include "ProductModule/ProductIdentityCard.h"
#include "ProductModule/VirtualProduct.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "StandInObjects.h"

using namespace ConfigurationModule;

namespace
{
    // Adds only Clone, so the tests exercise the receivers and getters of the base class itself.
    class PlainProduct : public ProductModule::VirtualProduct
    {
    public:
        // Returns a new object that the caller owns; what a clone shares with its source is
        // decided by the copy constructor.
        VirtualProduct* Clone() const override { return new PlainProduct(*this); }
    };

    // Keeps the callable that the extension manager connects, so a test can play the driver's side.
    class CallbackKeepingDriver : public TestSupport::ScriptedModbusDriver
    {
    public:
        const ErrorType ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback) override
        {
            // Stored rather than called, so that the test chooses when a request completes and
            // with which result.
            mCallback = std::move(aCallback);
            return ErrorType::NO_ERROR;
        }
        AsyncRequestCallbackFunction mCallback;
    };

    // Fills in address and status only. Callers that need a value add it with SetValue, which also
    // sets the time stamp.
    CoreModule::RawData Stamped(std::uint16_t aChannel, std::uint16_t aId, int aStatus)
    {
        CoreModule::RawData wData;
        wData.SetSystemId(aChannel, aId);
        wData.SetStatus(aStatus);
        return wData;
    }

    class StandInProduct : public ::testing::Test
    {
    protected:
        // The raw data observer is set through a free function and outlives a single product, so
        // the shared state is reset around each test.
        void SetUp() override { StandIn::Reset(); }
        void TearDown() override { StandIn::Reset(); }
    };

    TEST_F(StandInProduct, DefaultReceiversUpdateTheMatchingDatumOnly)
    {
        PlainProduct wProduct;
        StandIn::SystemData wNumber(10, VALUE_FORMAT_U16);
        StandIn::SystemData wText(11, VALUE_FORMAT_STRING);
        StandIn::SystemData wVersion(12, VALUE_FORMAT_VERSION);
        // Shares channel 1 and identifier 10 with wNumber on purpose: system data and settings are
        // looked up separately, so both can be attached.
        StandIn::SystemData wSetting(10, VALUE_FORMAT_S32);
        // Attached by address; the test keeps the objects and later reads their recorded updates
        // directly.
        StandIn::ProductSide(wProduct).AttachSystemData(1, &wNumber);
        StandIn::ProductSide(wProduct).AttachSystemData(1, &wText);
        StandIn::ProductSide(wProduct).AttachSystemData(1, &wVersion);
        StandIn::ProductSide(wProduct).AttachSetting(1, &wSetting);
        EXPECT_EQ(wProduct.GetSystemDataOfType(1, 10), &wNumber);
        EXPECT_EQ(wProduct.GetSettingOfType(1, 10), &wSetting);
        // Identifier 10 exists on channel 1 only, so the channel is part of the key.
        EXPECT_EQ(wProduct.GetSystemDataOfType(2, 10), nullptr);

        CoreModule::RawData wValue = Stamped(1, 10, CoreModule::RAW_DATA_STATUS_VALID);
        wValue.SetValue(42.5);
        EXPECT_TRUE(wProduct.UpdateSystemDataFromRawData(wValue));
        // A status other than valid does not stop the delivery; text and status are both passed on
        // to the datum.
        CoreModule::RawData wString = Stamped(1, 11, CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE);
        wString.SetValue(std::string("Pump"));
        EXPECT_TRUE(wProduct.UpdateSystemDataFromRawData(wString));
        CoreModule::RawData wRelease = Stamped(1, 12, CoreModule::RAW_DATA_STATUS_VALID);
        wRelease.SetValue(std::string("1.2.3"));
        EXPECT_TRUE(wProduct.UpdateSystemDataFromRawData(wRelease));
        CoreModule::RawData wSettingValue = Stamped(1, 10, CoreModule::RAW_DATA_STATUS_TIMEOUT);
        wSettingValue.SetValue(-3.0);
        EXPECT_TRUE(wProduct.UpdateSettingFromRawData(wSettingValue));
        // No datum under that channel and identifier: nothing is updated.
        CoreModule::RawData wOther = Stamped(2, 10, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_FALSE(wProduct.UpdateSystemDataFromRawData(wOther));
        // Identifier 11 is attached as system data but not as a setting, so the setting lookup
        // must miss and not fall back to the other kind.
        CoreModule::RawData wNoSetting = Stamped(1, 11, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_FALSE(wProduct.UpdateSettingFromRawData(wNoSetting));

        // Exactly one update shows that neither the setting with the same identifier nor the value
        // for channel 2 reached this datum. It also guards the index 0 below.
        ASSERT_EQ(wNumber.GetUpdates().size(), 1u);
        EXPECT_EQ(wNumber.GetUpdates()[0].mStatus, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_DOUBLE_EQ(wNumber.GetUpdates()[0].mValue, 42.5);
        EXPECT_FALSE(wNumber.GetUpdates()[0].mIsText);
        // The update carries the time stamp the raw data got in SetValue, not a new one taken on
        // delivery.
        EXPECT_EQ(wNumber.GetUpdates()[0].mTimeStamp, wValue.GetTimeStamp());
        ASSERT_EQ(wText.GetUpdates().size(), 1u);
        EXPECT_EQ(wText.GetUpdates()[0].mStatus, CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE);
        EXPECT_TRUE(wText.GetUpdates()[0].mIsText);
        EXPECT_EQ(wText.GetUpdates()[0].mText, "Pump");
        ASSERT_EQ(wVersion.GetUpdates().size(), 1u);
        EXPECT_EQ(wVersion.GetUpdates()[0].mText, "1.2.3");
        ASSERT_EQ(wSetting.GetUpdates().size(), 1u);
        EXPECT_EQ(wSetting.GetUpdates()[0].mStatus, CoreModule::RAW_DATA_STATUS_TIMEOUT);
        EXPECT_DOUBLE_EQ(wSetting.GetUpdates()[0].mValue, -3.0);
    }

    TEST_F(StandInProduct, ObserverSeesEveryDeliveryWithItsKind)
    {
        PlainProduct wProduct;
        std::vector<std::pair<std::uint16_t, CoreModule::eSystemDataType>> wSeen;
        // Captures locals by reference, so it may be called only while this test body is running.
        StandIn::SetRawDataObserver(
            [&](ProductModule::VirtualProduct& arProduct, const CoreModule::RawData& arData, CoreModule::eSystemDataType aType) {
                EXPECT_EQ(&arProduct, &wProduct);
                wSeen.emplace_back(arData.GetIdentifier(), aType);
            });
        CoreModule::RawData wService = Stamped(1, 5, CoreModule::RAW_DATA_STATUS_VALID);
        CoreModule::RawData wSetting = Stamped(1, 6, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_FALSE(wProduct.UpdateSystemDataFromRawData(wService)); // observed even without a datum
        EXPECT_FALSE(wProduct.UpdateSettingFromRawData(wSetting));
        // The kind follows from the receiver called, as the raw data are built alike: 5 went
        // through UpdateSystemDataFromRawData, 6 through UpdateSettingFromRawData.
        EXPECT_EQ(wSeen, (std::vector<std::pair<std::uint16_t, CoreModule::eSystemDataType>>{{5, CoreModule::ServiceType},
                                                                                             {6, CoreModule::SettingType}}));
    }

    TEST_F(StandInProduct, IdentityCardGivesWhatTheTestFilledAndLeavesRecordsAloneOnAMiss)
    {
        StandIn::ProductIdentityCard wCard;
        sServiceConfigType wService;
        wService.mConfigured = true;
        wService.mAddress = 300;
        // The record is filed under all three leading arguments together. The misses below change
        // one at a time: first 1 to 2, then the fieldbus name.
        wCard.SetServiceData("MODBUSRTU", 1, 7, wService);
        // Map key 1 leads to a group record whose address 100 and length 4 are read back below.
        GroupsConfigMap wGroups{{1, {1, 100, 4}}};
        wCard.SetGroupData("MODBUSRTU", wGroups);

        sServiceConfigType wRead;
        EXPECT_TRUE(wCard.GetServiceData("MODBUSRTU", 1, 7, wRead));
        EXPECT_TRUE(wRead.mConfigured);
        EXPECT_EQ(wRead.mAddress, 300);
        sServiceConfigType wMiss;
        // A marker value: if a failed lookup wrote to its output record, the 9 would be lost.
        wMiss.mAddress = 9;
        EXPECT_FALSE(wCard.GetServiceData("MODBUSRTU", 2, 7, wMiss));
        EXPECT_FALSE(wCard.GetServiceData("LOCALIO", 1, 7, wMiss));
        EXPECT_EQ(wMiss.mAddress, 9);
        sSettingConfigType wSetting;
        // The same key holds a service, yet the setting lookup misses, because the two kinds are
        // filed apart.
        EXPECT_FALSE(wCard.GetSettingData("MODBUSRTU", 1, 7, wSetting));

        GroupsConfigMap wOut;
        EXPECT_TRUE(wCard.GetGroupData("MODBUSRTU", wOut));
        EXPECT_EQ(wOut.at(1).mAddress, 100);
        EXPECT_EQ(wOut.at(1).mLength, 4);
        EXPECT_FALSE(wCard.GetGroupData("OTHER", wOut));
        // Counts lookups, not hits: one for "MODBUSRTU" and one for "OTHER" make 2.
        EXPECT_EQ(wCard.GetGroupDataCalls(), 2);
    }

    TEST_F(StandInProduct, ProductBaseKeepsCardTypeAndConnectedDriver)
    {
        PlainProduct wProduct;
        // A new product has no card and an empty type, so code that reads the card early must
        // expect null.
        EXPECT_EQ(wProduct.GetProductIdentityCard(), nullptr);
        EXPECT_EQ(wProduct.GetProductType(), "");
        auto wpCard = std::make_shared<StandIn::ProductIdentityCard>();
        auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
        StandIn::ProductSide(wProduct).SetProductIdentityCard(wpCard);
        StandIn::ProductSide(wProduct).SetConfiguredProductType("Bristow");
        StandIn::ProductSide(wProduct).ConnectFieldbus("MODBUSRTU", wpDriver);
        EXPECT_EQ(wProduct.GetProductIdentityCard(), wpCard);
        EXPECT_EQ(wProduct.GetProductType(), "Bristow");
        EXPECT_EQ(wProduct.GetConnectedFieldbusType(), "MODBUSRTU");
        // The product hands out a weak reference, which must be locked before use. It yields the
        // driver here because wpDriver still holds it.
        EXPECT_EQ(wProduct.GetConnectedFieldbus().lock(), wpDriver);
        // Clone returns a raw pointer, so the unique_ptr takes over deleting it.
        std::unique_ptr<ProductModule::VirtualProduct> wpClone(wProduct.Clone());
        // Compares pointers: the clone shares the card with its source and gets no card of its
        // own, so a change to the card shows in both.
        EXPECT_EQ(wpClone->GetProductIdentityCard(), wpCard);
        EXPECT_EQ(wpClone->GetProductType(), "Bristow");
    }

    struct sManagerCase
    {
        const char* mName;
        bool mAccept;
        // Counts only for an accepted object: "Refuses" has it set, and still nothing is kept.
        bool mKeep;
        // Follows mAccept alone, while mKept needs both mAccept and mKeep. In the third case the
        // add therefore reports true although the manager holds nothing afterwards.
        bool mResult;
        bool mKept;
    };

    const sManagerCase gscManagerCases[] = {
        {"Accepts", true, true, true, true},
        {"Refuses", false, true, false, false},
        {"AcceptsWithoutACopy", true, false, true, false},
    };

    TEST_F(StandInProduct, ExtensionManagerAcceptsRefusesOrKeepsNoCopy)
    {
        for (const sManagerCase& wCase : gscManagerCases)
        {
            SCOPED_TRACE(wCase.mName);
            // New for each case, so the call counts start at zero and nothing kept from the
            // previous case remains.
            StandIn::ExtensionManager wManager;
            wManager.SetAccept(wCase.mAccept);
            wManager.SetKeepCopies(wCase.mKeep);

            auto wpProduct = std::make_shared<PlainProduct>();
            // Observes the object without keeping it alive, so expired() tells whether the manager
            // holds a reference.
            std::weak_ptr<ProductModule::VirtualProduct> wProduct = wpProduct;
            auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
            std::weak_ptr<ExtensionModule::IFieldbusDriver> wDriver = wpDriver;
            // Moves the test's only strong reference into the call. A plain copy would leave
            // wpProduct holding the object, and the expiry checks below would say nothing about
            // the manager.
            EXPECT_EQ(wManager.AddVirtualProduct(std::move(wpProduct), 21), wCase.mResult);
            EXPECT_EQ(wManager.AddFieldbusDriver(std::move(wpDriver), 22), wCase.mResult);
            // A refused object is counted as well: the counters record calls, not successes.
            EXPECT_EQ(wManager.GetProductCalls(), 1);
            EXPECT_EQ(wManager.GetDriverCalls(), 1);
            // The caller's pointers are gone: only a kept copy holds the objects alive.
            EXPECT_EQ(!wProduct.expired(), wCase.mKept);
            EXPECT_EQ(!wDriver.expired(), wCase.mKept);
            // Stops before the index 0 below could reach into an empty list.
            ASSERT_EQ(wManager.GetProducts().size(), wCase.mKept ? 1u : 0u);
            ASSERT_EQ(wManager.GetDrivers().size(), wCase.mKept ? 1u : 0u);
            if (wCase.mKept)
            {
                // Each kept object is stored with the number passed as second argument, 21 for the
                // product and 22 for the driver.
                EXPECT_EQ(wManager.GetProducts()[0].first, 21);
                EXPECT_EQ(wManager.GetDrivers()[0].first, 22);
                // Drops the last strong references, so both objects are destroyed here and the
                // weak pointers expire.
                wManager.Clear();
                EXPECT_TRUE(wProduct.expired());
                EXPECT_TRUE(wDriver.expired());
            }
        }
    }

    TEST_F(StandInProduct, AcceptedDriverHandsResultsToTheContainersCallback)
    {
        StandIn::ExtensionManager wManager;
        auto wpDriver = std::make_shared<CallbackKeepingDriver>();
        // Passed without a move, since the test goes on using wpDriver to play the driver's side.
        ASSERT_TRUE(wManager.AddFieldbusDriver(wpDriver, 1));
        // Adding the driver is what connects the callable. Without this stop, the calls below
        // could run on an empty one.
        ASSERT_TRUE(wpDriver->mCallback);

        int wCalls = 0;
        // The container brings its own callback, and the callable connected by the manager
        // forwards to it. Counting here therefore covers the whole way from driver to requester.
        ExtensionModule::ModbusContainer wContainer(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ,
                                                    [&](ExtensionModule::ModbusContainer*) { ++wCalls; });
        wpDriver->mCallback(&wContainer, true);
        wpDriver->mCallback(&wContainer, false); // an ended request is not called back
        // A null container must be tolerated. Of the three calls only the first, with a container
        // and true, reaches the callback, which gives the count of 1.
        wpDriver->mCallback(nullptr, true);
        EXPECT_EQ(wCalls, 1);
    }
} // namespace
