// Local-I/O products: subscribing the service at the driver, ending the subscription, and the destructor's removal.
#include <gtest/gtest.h>

#include <cmath>

#include "LocalIoProductFixture.h"
#include "StandInObjects.h"

using namespace LocalIoProductTest;
using TestSupport::LogLines;

namespace
{
    using Lines = std::vector<std::string>;

    TEST_P(EveryLocalIoProduct, AddSubscribesTheKindWithTheServiceAndLogsPerClass)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(2, scServiceId, Service()));
        ASSERT_EQ(mpDriver->Requests().size(), 1u);
        const FakeLocalIoDriver::sRequestCall& wCall = mpDriver->Requests()[0];
        EXPECT_TRUE(wCall.mSubscribe);
        EXPECT_EQ(wCall.mType, mrClass.mAccepted[0]);
        EXPECT_EQ(wCall.mServiceId, scServiceId);
        EXPECT_EQ(Held(), wCall.mpContainer);
        EXPECT_EQ(wCall.mpContainer->GetTheContainerRawData().GetChannel(), 2u);
        EXPECT_EQ(wCall.mpContainer->GetTheContainerRawData().GetIdentifier(), scServiceId);
        EXPECT_EQ(LogLines(), mrClass.mRequestAddedLine == nullptr ? Lines{} : Lines{mrClass.mRequestAddedLine});
    }

    TEST_P(EveryLocalIoProduct, SecondAddIsRefusedBeforeAnyOtherCheck)
    {
        Subscribe();
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("MODBUSRTU", mpDriver);
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service(false)));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mAlreadyExists)});
        EXPECT_EQ(mpDriver->Requests().size(), 1u);
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", mpDriver);
    }

    TEST_P(EveryLocalIoProduct, AddOnAnotherFieldbusIsRefusedBeforeTheKindCheck)
    {
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("MODBUSRTU", mpDriver);
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mNotLocalIo)});
        EXPECT_TRUE(mpDriver->Requests().empty());
    }

    TEST_P(EveryLocalIoProduct, UnconfiguredServiceIsRefusedOnlyByPulseCounterAndAnalogInput)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        const bool wAdded = mpProduct->AddFieldbusRequest(0, scServiceId, Service(false));
        EXPECT_EQ(wAdded, !mrClass.mRefusesUnconfigured);
        if (mrClass.mRefusesUnconfigured)
        {
            const char* wpText = std::string(mrClass.mProductType) == "PULSECOUNTER" ? "Additional service is not set."
                                                                                     : "Additional service is not set!";
            EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "AddFieldbusRequest", wpText)});
            EXPECT_TRUE(mpDriver->Requests().empty());
        }
        else
        {
            EXPECT_NE(Held(), nullptr);
        }
    }

    TEST_P(EveryLocalIoProduct, AddWithoutDriverOrRefusedByTheDriverHoldsNoRequest)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", std::weak_ptr<ExtensionModule::IFieldbusDriver>());
        StandIn::ClearLog();
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", mpDriver);
        mpDriver->SetRefuseRequests(true);
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        mpDriver->SetRefuseRequests(false);
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_EQ(LogLines(), (Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mNoDriver),
                                     Line("E", mrClass, "AddFieldbusRequest", mrClass.mRequestFailed),
                                     Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mNoRequest)}));
        // Nothing is left behind: a later add succeeds.
        EXPECT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
    }

    TEST_P(EveryLocalIoProduct, SecondProductOnTheSameInputIsRefused)
    {
        Subscribe();
        std::shared_ptr<VirtualProduct> wpOther = NewProduct(mrClass.mPlugin);
        StandIn::ProductSide(*wpOther).ConnectFieldbus("LOCALIO", mpDriver);
        ASSERT_TRUE(wpOther->InitializeCommunication(mpDriver, Address(mrClass.mAccepted[0])));
        EXPECT_FALSE(wpOther->AddFieldbusRequest(0, 8, Service()));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mRequestFailed)});
        EXPECT_FALSE(wpOther->RemoveFieldbusRequest(0, 8));
        wpOther.reset();
        // Destroying the refused product touched nothing of the first one's subscription.
        EXPECT_EQ(mpDriver->Requests().size(), 2u);
        EXPECT_EQ(Held(), mpDriver->Requests()[0].mpContainer);
    }

    TEST_P(EveryLocalIoProduct, RemovalAcceptsOnlyChannelZeroAndTheOwnService)
    {
        Bind(mrClass.mAccepted[0]);
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(3, scServiceId, Service()));
        StandIn::ClearLog();
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(3, scServiceId));
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(0, scServiceId + 1));
        EXPECT_EQ(LogLines(), (Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mUnknownService),
                                     Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mUnknownService)}));
        EXPECT_EQ(mpDriver->Requests().size(), 1u);
        EXPECT_TRUE(Held()->IsSubscription());
        EXPECT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
    }

    TEST_P(EveryLocalIoProduct, RemovalEndsTheSubscriptionSilentlyAndAllowsANewAdd)
    {
        Subscribe();
        LocalIoContainer* wpContainer = Held();
        EXPECT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        ASSERT_EQ(mpDriver->Requests().size(), 2u);
        EXPECT_EQ(mpDriver->Requests()[1].mpContainer, wpContainer);
        EXPECT_FALSE(mpDriver->Requests()[1].mSubscribe);
        EXPECT_TRUE(mpDriver->Filed().empty());
        EXPECT_TRUE(LogLines().empty());
        EXPECT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_NE(Held(), nullptr);
    }

    TEST_P(EveryLocalIoProduct, RemovalOnAnotherFieldbusIsRefused)
    {
        Subscribe();
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("MODBUSRTU", mpDriver);
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mNotLocalIo)});
        EXPECT_TRUE(Held()->IsSubscription());
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", mpDriver);
    }

    TEST_P(EveryLocalIoProduct, RemovalWithoutDriverKeepsTheRequestUntilTheDriverIsBack)
    {
        Subscribe();
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", std::weak_ptr<ExtensionModule::IFieldbusDriver>());
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mNoDriver)});
        ASSERT_NE(Held(), nullptr);
        EXPECT_FALSE(Held()->IsSubscription());
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));

        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", mpDriver);
        EXPECT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_TRUE(mpDriver->Filed().empty());
    }

    TEST_P(EveryLocalIoProduct, RemovalRefusedByTheDriverKeepsTheRequestForALaterRemoval)
    {
        Subscribe();
        mpDriver->SetRefuseRequests(true);
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mRequestFailed)});
        mpDriver->SetRefuseRequests(false);
        EXPECT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_TRUE(mpDriver->Filed().empty());
    }

    TEST_P(EveryLocalIoProduct, RemovalAfterAMoveReleasesTheMovedSubscription)
    {
        Subscribe();
        LocalIoContainer* wpContainer = Held();
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        ASSERT_EQ(mpDriver->FiledUnder(mrClass.mAccepted[1]), wpContainer);
        EXPECT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_EQ(mpDriver->Requests().back().mpContainer, wpContainer);
        EXPECT_TRUE(mpDriver->Filed().empty());
        // Subscribed again, under the new kind.
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_EQ(mpDriver->Requests().back().mType, mrClass.mAccepted[1]);
    }

    TEST_P(EveryLocalIoProduct, SettingRequestsAreRefused)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        ConfigurationModule::sSettingConfigType wSetting;
        wSetting.mConfigured = true;
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, wSetting));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mSettingNotAvailable)});
        EXPECT_TRUE(mpDriver->Requests().empty());
    }

    TEST_P(EveryLocalIoProduct, DestructionWithoutRequestCallsNothing)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        mpProduct.reset();
        EXPECT_TRUE(mpDriver->Requests().empty());
        EXPECT_TRUE(LogLines().empty());
    }

    TEST_P(EveryLocalIoProduct, DestructionEndsTheSubscriptionOnce)
    {
        Subscribe();
        LocalIoContainer* wpContainer = Held();
        mpProduct.reset();
        ASSERT_EQ(mpDriver->Requests().size(), 2u);
        EXPECT_EQ(mpDriver->Requests()[1].mpContainer, wpContainer);
        EXPECT_FALSE(mpDriver->Requests()[1].mSubscribe);
        EXPECT_EQ(mpDriver->Requests()[1].mServiceId, scServiceId);
        EXPECT_TRUE(mpDriver->Filed().empty());
        EXPECT_TRUE(LogLines().empty());
    }

    TEST_P(EveryLocalIoProduct, DestructionAfterAMoveEndsTheMovedSubscription)
    {
        Subscribe();
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        mpProduct.reset();
        EXPECT_TRUE(mpDriver->Filed().empty());
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
    }

    TEST_P(EveryLocalIoProduct, DestructionWithTheDriverGoneDeletesTheContainer)
    {
        // Nobody can hold the container once the driver is gone (the leak check of the sanitizer build sees the rest).
        Subscribe();
        mpDriver = std::make_shared<FakeLocalIoDriver>();
        mpProduct.reset();
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mNoDriver)});
    }

    TEST_P(EveryLocalIoProduct, DestructionRefusedByALiveDriverLeavesTheContainerWithItCutOffFromTheProduct)
    {
        Subscribe();
        LocalIoContainer* wpContainer = Held();
        mpDriver->SetRefuseRequests(true);
        mpProduct.reset();
        const std::string wPunctuation = std::string(mrClass.mProductType) == "PULSECOUNTER" ? "." : "!";
        EXPECT_EQ(LogLines(),
                  (Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mRequestFailed),
                         Line("E", mrClass, "RemoveFieldbusRequest",
                              "Request not released by the driver: its container is left to the driver" + wPunctuation)}));
        // The driver may still write into the container and hand it back: that reaches no product.
        ASSERT_EQ(Held(), wpContainer);
        StandIn::ClearLog();
        EXPECT_TRUE(mpDriver->Deliver(mrClass.mAccepted[0], {0x01, 0x00, 0x00, 0x00}));
        EXPECT_TRUE(LogLines().empty());
        EXPECT_TRUE(mSystemData.GetUpdates().empty());
        // Whoever keeps a container the product left behind owns it.
        delete mpDriver->Forget(mrClass.mAccepted[0]);
    }

    struct sStampCase
    {
        const char* mProductType;
        int mUnit;
        double mOffset;
        double mResolution;
    };

    // Service record: unit 201, offset 2.5, resolution 0.5.
    const sStampCase scStamps[] = {
        {"PULSECOUNTER", 201, 2.5, 0.5},
        {"ANALOGINPUT", 201, 2.5, 0.0005}, // 0.5 / 1000: the driver delivers thousandths
        {"TEMPERATURESENSOR", 111, 2.5, 0.01},
        {"BINARYINPUT", 1, 0.0, 1.0},
    };

    TEST_P(EveryLocalIoProduct, RawDatumIsStampedPerClass)
    {
        Bind(mrClass.mAccepted[0]);
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(4, scServiceId, Service(true, 0.5, 2.5, 201)));
        const CoreModule::RawData& wrData = Held()->GetTheContainerRawData();
        for (const sStampCase& wStamp : scStamps)
        {
            if (mrClass.mProductType == std::string(wStamp.mProductType))
            {
                EXPECT_EQ(wrData.GetChannel(), 4u);
                EXPECT_EQ(wrData.GetIdentifier(), scServiceId);
                EXPECT_EQ(StandIn::UnitOf(wrData), wStamp.mUnit);
                EXPECT_DOUBLE_EQ(StandIn::OffsetOf(wrData), wStamp.mOffset);
                EXPECT_DOUBLE_EQ(wrData.GetResolution(), wStamp.mResolution);
            }
        }
    }

    class PulseCounterSubscription : public ::testing::Test, public LocalIoProductFixture
    {
    protected:
        PulseCounterSubscription() : LocalIoProductFixture(ClassOf("pulse-counter-plugin")) {}
        void SetUp() override { SetUpProduct(); }

        // The total as the next reading of zero pulses hands it over.
        double HandedOverTotal()
        {
            const std::size_t wBefore = mSystemData.GetUpdates().size();
            EXPECT_TRUE(mpDriver->Deliver(Held()->GetType(), {0, 0, 0, 0}));
            const auto wUpdates = mSystemData.GetUpdates();
            EXPECT_EQ(wUpdates.size(), wBefore + 1);
            return wUpdates.empty() ? std::nan("") : wUpdates.back().mValue;
        }
    };

    TEST_F(PulseCounterSubscription, FirstAddAsksForAnInitialValueAlsoWhenRefused)
    {
        Bind(mrClass.mAccepted[0]);
        mpDriver->SetRefuseRequests(true);
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_TRUE(mSystemData.IsWaitingInitialValue());
    }

    TEST_F(PulseCounterSubscription, AddWithoutSystemDatumGoesOn)
    {
        Bind(mrClass.mAccepted[0]);
        EXPECT_TRUE(mpProduct->AddFieldbusRequest(1, scServiceId, Service()));
        EXPECT_FALSE(mSystemData.IsWaitingInitialValue());
    }

    TEST_F(PulseCounterSubscription, AddWithACounterAsksForNoInitialValue)
    {
        Bind(mrClass.mAccepted[0]);
        mpProduct->SetInitialValue(0, scServiceId, 5.0, false);
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_FALSE(mSystemData.IsWaitingInitialValue());
    }

    TEST_F(PulseCounterSubscription, RefusedSecondAddLeavesOffsetUnitAndCounter)
    {
        Subscribe(Service(true, 1.0, 0.0, 201));
        mpProduct->SetInitialValue(0, scServiceId, 100.0, false);
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service(true, 1.0, 5.0, 202)));
        EXPECT_DOUBLE_EQ(HandedOverTotal(), 100.0);
        // Offset and unit stayed: an initial value is still taken out with unit 201 (kWh from Wh) and offset 0.
        mpProduct->SetInitialValue(0, scServiceId, 3000.0, true);
        EXPECT_DOUBLE_EQ(HandedOverTotal(), 3.0);
    }

    struct sUnitChange
    {
        const char* mName;
        std::uint16_t mFirstUnit;
        std::uint16_t mSecondUnit;
        double mTotalAfter; // from a total of 100 in the first unit
    };

    const sUnitChange scUnitChanges[] = {
        {"NoneToKilowattHourKeeps", 1, 201, 100.0},
        {"KilowattHourToMegawattHourConverts", 201, 202, 0.1},
        {"WattHourToKilowattHourConverts", 200, 201, 0.1},
        {"LitreToCubicMetreConverts", 301, 300, 0.1},
        {"CelsiusToFahrenheitConverts", 111, 112, 212.0}, // 100 degC = 212 degF
        {"UnchangedUnitKeeps", 201, 201, 100.0},
        {"KilowattHourToNoneAsksTheConversion", 201, 1, 100.0}, // the stand-in knows no conversion to unit 1
    };

    class PulseCounterUnitChange : public ::testing::TestWithParam<sUnitChange>, public LocalIoProductFixture
    {
    protected:
        PulseCounterUnitChange() : LocalIoProductFixture(ClassOf("pulse-counter-plugin")) {}
        void SetUp() override { SetUpProduct(); }
    };

    TEST_P(PulseCounterUnitChange, LaterAddConvertsTheRunningTotal)
    {
        const sUnitChange& wCase = GetParam();
        Subscribe(Service(true, 1.0, 0.0, wCase.mFirstUnit));
        mpProduct->SetInitialValue(0, scServiceId, 100.0, false);
        ASSERT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service(true, 1.0, 0.0, wCase.mSecondUnit)));
        ASSERT_TRUE(mpDriver->Deliver(mrClass.mAccepted[0], {0, 0, 0, 0}));
        ASSERT_EQ(mSystemData.GetUpdates().size(), 1u);
        EXPECT_NEAR(mSystemData.GetUpdates()[0].mValue, wCase.mTotalAfter, 1e-9);
        EXPECT_EQ(StandIn::UnitOf(Held()->GetTheContainerRawData()), wCase.mSecondUnit);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, PulseCounterUnitChange, ::testing::ValuesIn(scUnitChanges),
                             [](const ::testing::TestParamInfo<sUnitChange>& arInfo) { return std::string(arInfo.param.mName); });

    TEST_F(PulseCounterSubscription, FailedAddKeepsTheConvertedTotal)
    {
        Subscribe(Service(true, 1.0, 0.0, 201));
        mpProduct->SetInitialValue(0, scServiceId, 100.0, false);
        ASSERT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        mpDriver->SetRefuseRequests(true);
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service(true, 1.0, 0.0, 202)));
        mpDriver->SetRefuseRequests(false);
        // The unit is 202 now; the same unit again converts nothing more.
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service(true, 1.0, 0.0, 202)));
        EXPECT_DOUBLE_EQ(HandedOverTotal(), 0.1);
    }
} // namespace
