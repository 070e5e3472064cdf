// The local-I/O driver: subscriptions, moved subscriptions, reading dispatch, fixed results and lifecycle.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommunicationModule/InterprocessMessage.h"
#include "ExtensionModule/Common/ModbusContainer.h"
#include "LocalIoDriverFixture.h"
#include "StandInObjects.h"

using namespace ExtensionModule;
using TestSupport::DriverOrigin;
using TestSupport::LogLines;

namespace
{
    using Bytes = CoreModule::RawData::UndecodedRawDataType;
    using TestSupport::Registrations;

    const eLocalIoType PULSE1 = eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1;
    const eLocalIoType PULSE2 = eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2;
    const eLocalIoType STATUS1 = eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1;
    const eLocalIoType ANALOG1 = eLocalIoType::LOCALIO_ANALOG_INPUT1;
    const eLocalIoType TEMPERATURE_INTERNAL = eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL;

    std::string Line(const char* apLevel, const std::string& arOperation, const std::string& arText)
    {
        return std::string(apLevel) + "|7|" + DriverOrigin(arOperation) + "|" + arText;
    }

    using LocalIoDriverRequest = TestSupport::LocalIoDriverFixture;

    TEST_F(LocalIoDriverRequest, SubscriptionFilesTheContainerAndRegistersItsInput)
    {
        LocalIoContainer* wpContainer = NewContainer(ANALOG1);
        EXPECT_EQ(Request(wpContainer), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);
        EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{ANALOG1, true}}));
        EXPECT_EQ(LogLines(), (std::vector<std::string>{Line("I", "Request", "Set the container for I/O type 5")}));
        EXPECT_TRUE(mHandovers.empty());
    }

    TEST_F(LocalIoDriverRequest, SecondSubscriptionOfAKindIsRefusedAndTheFirstKept)
    {
        LocalIoContainer* wpFirst = Subscribed(ANALOG1);
        EXPECT_EQ(Request(NewContainer(ANALOG1)), eFieldbusErrorType::BAD_PARAMETERS);
        EXPECT_EQ(LogLines(),
                  (std::vector<std::string>{
                      Line("W", "Request", "A request for I/O 5 has already been subscribed and cannot be subscribed again!")}));
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());

        mpDriver->UpdateLocalInput(ANALOG1, std::string("1"));
        ASSERT_EQ(mHandovers.size(), 1u);
        EXPECT_EQ(mHandovers[0].mpContainer, wpFirst);
    }

    TEST_F(LocalIoDriverRequest, UnsubscriptionOfAKindNeverSubscribedIsRefused)
    {
        Subscribed(ANALOG1);
        EXPECT_EQ(Unsubscribe(NewContainer(STATUS1)), eFieldbusErrorType::BAD_PARAMETERS);
        EXPECT_EQ(LogLines(), (std::vector<std::string>{Line(
                                  "W", "Request", "A request for I/O 3 has never been subscribed and cannot be unsubscribed!")}));
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        EXPECT_TRUE(mHandovers.empty());
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);
    }

    TEST_F(LocalIoDriverRequest, UnsubscriptionHandsTheContainerBackBeforeRequestReturns)
    {
        LocalIoContainer* wpContainer = Subscribed(ANALOG1);
        EXPECT_EQ(Unsubscribe(wpContainer), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
        EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{ANALOG1, false}}));
        ASSERT_EQ(mHandovers.size(), 1u);
        EXPECT_EQ(mHandovers[0].mpContainer, wpContainer);
        EXPECT_FALSE(mHandovers[0].mHasResult);
        EXPECT_TRUE(mHandovers[0].mInsideRequest);
        EXPECT_EQ(LogLines(), (std::vector<std::string>{Line("I", "Request", "Reset the container for I/O type 5")}));
        // The kind is free again.
        EXPECT_EQ(Request(NewContainer(ANALOG1)), eFieldbusErrorType::NO_ERROR);
    }

    TEST_F(LocalIoDriverRequest, AnotherContainerOfTheSameKindCannotEndTheSubscription)
    {
        LocalIoContainer* wpHolder = Subscribed(ANALOG1);
        EXPECT_EQ(Unsubscribe(NewContainer(ANALOG1)), eFieldbusErrorType::BAD_PARAMETERS);
        EXPECT_EQ(LogLines(), (std::vector<std::string>{Line(
                                  "W", "Request", "A request for I/O 5 has never been subscribed and cannot be unsubscribed!")}));
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        EXPECT_TRUE(mHandovers.empty());
        EXPECT_EQ(Unsubscribe(wpHolder), eFieldbusErrorType::NO_ERROR);
    }

    TEST_F(LocalIoDriverRequest, ContainersOtherThanLocalIoAreNotSupported)
    {
        ModbusContainer wModbus(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        for (IContainer* wpRequest : std::vector<IContainer*>{&wModbus, nullptr})
        {
            StandIn::Reset();
            EXPECT_EQ(Request(wpRequest), eFieldbusErrorType::NOT_SUPPORTED);
            EXPECT_EQ(LogLines(), (std::vector<std::string>{Line("W", "Request", "Unsupported type of request!")}));
            EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        }
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
        EXPECT_TRUE(mHandovers.empty());
    }

    TEST(LocalIoDriverWithoutCallable, UnsubscriptionSucceedsAndReadingsAreDropped)
    {
        StandIn::Reset();
        LocalIoDriver wDriver;
        LocalIoContainer wPulse(true, PULSE1, 1, nullptr);
        LocalIoContainer wStatus(true, STATUS1, 1, nullptr);
        ASSERT_EQ(wDriver.Request(&wPulse), eFieldbusErrorType::NO_ERROR);
        ASSERT_EQ(wDriver.Request(&wStatus), eFieldbusErrorType::NO_ERROR);
        StandIn::Reset();

        wDriver.UpdateLocalInput(PULSE1, std::string("3"));
        wDriver.UpdateLocalInput(STATUS1, true);
        const std::string wDropped = "No asynchronous request callback connected: reading dropped!";
        EXPECT_EQ(LogLines(), (std::vector<std::string>{Line("D", "UpdateDigitalPulseInput", "Raw pulse count: 3"),
                                                        Line("E", "UpdateLocalInput", wDropped),
                                                        Line("D", "UpdateDigitalStatusInput", "Raw status: 1"),
                                                        Line("E", "UpdateLocalInput", wDropped)}));

        wPulse.SetSubscription(false);
        EXPECT_EQ(wDriver.Request(&wPulse), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(wDriver.GetActiveRequestNumber(), 1);
    }

    using LocalIoDriverRenewal = TestSupport::LocalIoDriverFixture;

    TEST_F(LocalIoDriverRenewal, MovedSubscriptionFollowsItsReadingsAndEndsWithItsUnsubscription)
    {
        LocalIoContainer* wpContainer = Subscribed(PULSE1);
        mpDriver->RenewRegistration(1, 2);
        EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{PULSE1, false}, {PULSE2, true}}));
        EXPECT_EQ(wpContainer->GetType(), PULSE1);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);
        EXPECT_TRUE(LogLines().empty());

        mpDriver->UpdateLocalInput(PULSE2, std::string("7"));
        ASSERT_EQ(mHandovers.size(), 1u);
        EXPECT_EQ(mHandovers[0].mpContainer, wpContainer);
        EXPECT_EQ(wpContainer->GetTheContainerRawData().GetRawBytes(), (Bytes{0x07, 0x00, 0x00, 0x00}));

        StandIn::Reset();
        mpDriver->UpdateLocalInput(PULSE1, std::string("8"));
        EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{PULSE1, false}}));

        StandIn::Reset();
        mHandovers.clear();
        EXPECT_EQ(Unsubscribe(wpContainer), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{PULSE2, false}}));
        EXPECT_EQ(LogLines(), (std::vector<std::string>{Line("I", "Request", "Reset the container for I/O type 2")}));
        ASSERT_EQ(mHandovers.size(), 1u);
        EXPECT_EQ(mHandovers[0].mpContainer, wpContainer);
        EXPECT_FALSE(mHandovers[0].mHasResult);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
    }

    TEST_F(LocalIoDriverRenewal, UnsubscriptionAfterAMoveLeavesTheNewHolderOfTheOldKindAlone)
    {
        LocalIoContainer* wpMoved = Subscribed(PULSE1);
        mpDriver->RenewRegistration(1, 2);
        LocalIoContainer* wpNewHolder = Subscribed(PULSE1);

        EXPECT_EQ(Unsubscribe(wpMoved), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{PULSE2, false}}));
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);

        mHandovers.clear();
        mpDriver->UpdateLocalInput(PULSE1, std::string("1"));
        ASSERT_EQ(mHandovers.size(), 1u);
        EXPECT_EQ(mHandovers[0].mpContainer, wpNewHolder);
    }

    TEST_F(LocalIoDriverRenewal, MovedContainerCannotBeSubscribedASecondTime)
    {
        LocalIoContainer* wpContainer = Subscribed(PULSE1);
        mpDriver->RenewRegistration(1, 2);
        StandIn::Reset();
        EXPECT_EQ(Request(wpContainer), eFieldbusErrorType::BAD_PARAMETERS);
        EXPECT_EQ(LogLines(),
                  (std::vector<std::string>{
                      Line("W", "Request", "A request for I/O 1 has already been subscribed and cannot be subscribed again!")}));
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);
    }

    // Renewals that have nothing to move, or nowhere to move it, change neither the table nor the backend.
    struct sUnchangedRenewal
    {
        const char* mpName;
        int mOldType;
        int mNewType;
        std::vector<std::string> mLog;
    };

    class LocalIoDriverUnchangedRenewal : public TestSupport::LocalIoDriverFixture,
                                          public ::testing::WithParamInterface<sUnchangedRenewal>
    {
    };

    TEST_P(LocalIoDriverUnchangedRenewal, KeepsEveryEntryAndRegistration)
    {
        // Kind 1 and kind 2 are held, kind 0 and kind 5 are not.
        LocalIoContainer* wpPulse1 = Subscribed(PULSE1);
        LocalIoContainer* wpPulse2 = Subscribed(PULSE2);
        mpDriver->RenewRegistration(GetParam().mOldType, GetParam().mNewType);
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        EXPECT_EQ(LogLines(), GetParam().mLog);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 2);

        mpDriver->UpdateLocalInput(PULSE1, std::string("1"));
        mpDriver->UpdateLocalInput(PULSE2, std::string("2"));
        mpDriver->UpdateLocalInput(ANALOG1, std::string("3"));
        ASSERT_EQ(mHandovers.size(), 2u);
        EXPECT_EQ(mHandovers[0].mpContainer, wpPulse1);
        EXPECT_EQ(mHandovers[1].mpContainer, wpPulse2);
        EXPECT_EQ(Request(NewContainer(ANALOG1)), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(Unsubscribe(wpPulse1), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(Unsubscribe(wpPulse2), eFieldbusErrorType::NO_ERROR);
    }

    INSTANTIATE_TEST_SUITE_P(
        Cases, LocalIoDriverUnchangedRenewal,
        ::testing::Values(sUnchangedRenewal{"OldKindWithoutEntry", 5, 6, {}}, sUnchangedRenewal{"NeverBoundProduct", 0, 5, {}},
                          sUnchangedRenewal{"OldKindWithoutEntryOntoHeldKind", 5, 1, {}},
                          sUnchangedRenewal{"EqualKinds", 1, 1, {}},
                          sUnchangedRenewal{
                              "OntoKindHeldByAnotherContainer",
                              1,
                              2,
                              {Line("W", "RenewRegistration",
                                    "Cannot move the subscription of I/O 1 to I/O 2: it has already been subscribed!")}}),
        [](const ::testing::TestParamInfo<sUnchangedRenewal>& arInfo) { return std::string(arInfo.param.mpName); });

    using LocalIoDriverReading = TestSupport::LocalIoDriverFixture;

    TEST_F(LocalIoDriverReading, ReadingOfAnUnsubscribedKindForcesItsUnregistration)
    {
        for (int wKind = 1; wKind <= 8; ++wKind)
        {
            StandIn::Reset();
            const eLocalIoType wType = static_cast<eLocalIoType>(wKind);
            if (wType == STATUS1 || wType == eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2)
            {
                mpDriver->UpdateLocalInput(wType, true);
            }
            else
            {
                mpDriver->UpdateLocalInput(wType, std::string("1"));
            }
            EXPECT_EQ(StandIn::LocalIoRegistrations(), (Registrations{{wType, false}})) << "kind " << wKind;
            EXPECT_EQ(LogLines(),
                      (std::vector<std::string>{Line("E", "UpdateLocalInput",
                                                     "No subscription available for digital input pulse " +
                                                         std::to_string(wKind) + " => Force unregistration from controller!")}))
                << "kind " << wKind;
        }
        EXPECT_TRUE(mHandovers.empty());
    }

    TEST_F(LocalIoDriverReading, ReadingThroughTheWrongOverloadIsNotConverted)
    {
        const Bytes wPrevious{0xAB};
        LocalIoContainer* wpStatus = Subscribed(STATUS1);
        LocalIoContainer* wpPulse = Subscribed(PULSE1);
        LocalIoContainer* wpAnalog = Subscribed(ANALOG1);
        LocalIoContainer* wpTemperature = Subscribed(TEMPERATURE_INTERNAL);
        for (LocalIoContainer* wpContainer : {wpStatus, wpPulse, wpAnalog, wpTemperature})
        {
            wpContainer->GetTheContainerRawData().SetRawBytes(wPrevious);
        }

        mpDriver->UpdateLocalInput(STATUS1, std::string("1"));
        mpDriver->UpdateLocalInput(PULSE1, true);
        mpDriver->UpdateLocalInput(ANALOG1, false);
        mpDriver->UpdateLocalInput(TEMPERATURE_INTERNAL, true);

        const std::vector<std::string> wPair{Line("E", "UpdateLocalInput", "Unknown I/O type!"),
                                             Line("E", "UpdateLocalInput", "Unable to update localio with result!")};
        std::vector<std::string> wExpected;
        for (int wRepeat = 0; wRepeat < 4; ++wRepeat)
        {
            wExpected.insert(wExpected.end(), wPair.begin(), wPair.end());
        }
        EXPECT_EQ(LogLines(), wExpected);
        EXPECT_TRUE(mHandovers.empty());
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        for (LocalIoContainer* wpContainer : {wpStatus, wpPulse, wpAnalog, wpTemperature})
        {
            EXPECT_EQ(wpContainer->GetTheContainerRawData().GetRawBytes(), wPrevious);
        }
    }

    using LocalIoDriverFixedResults = TestSupport::LocalIoDriverFixture;

    TEST_F(LocalIoDriverFixedResults, OperationsOutsideTheSubscriptionsAnswerFixedResults)
    {
        EXPECT_EQ(Request(nullptr), eFieldbusErrorType::NOT_SUPPORTED);
        StandIn::Reset();
        IFieldbusDriver& wDriver = *mpDriver;

        EXPECT_EQ(wDriver.Initialize(FieldbusSettings(4, "OTHER")), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(wDriver.ReturnToDefaultSettings(), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(StandIn::LocalIoDriverPublications(), (std::vector<ILocalIoDriver*>{mpDriver.get(), mpDriver.get()}));
        EXPECT_EQ(wDriver.Activate(), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(wDriver.GetName(), "LOCALIO");
        EXPECT_EQ(wDriver.GetVersion(), "2.0.18");
        EXPECT_EQ(wDriver.GetCurrentSettings().GetName(), "LOCALIO");
        EXPECT_EQ(StandIn::IdOf(wDriver.GetCurrentSettings()), -1);

        IFieldbusDriver::StatisticListType wList{{3, {{STATS_ALL_VALUES, 9u}}}};
        EXPECT_FALSE(wDriver.GetStatisticRecord(wList, 3, STATS_ALL_VALUES));
        EXPECT_EQ(wList, (IFieldbusDriver::StatisticListType{{3, {{STATS_ALL_VALUES, 9u}}}}));
        EXPECT_EQ(wDriver.ResetStatisticRecord(3), eFieldbusErrorType::NO_ERROR);
        EXPECT_EQ(wDriver.GetLastError(), eFieldbusErrorType::NO_ERROR);

        bool wCalled = false;
        EXPECT_EQ(wDriver.ConnectErrorCallback([&wCalled](void*) { wCalled = true; }), eFieldbusErrorType::NOT_SUPPORTED);
        EXPECT_EQ(wDriver.GetDefaultFunctionalMode(), IFieldbusDriver::ASYNCHRONOUS);
        EXPECT_EQ(wDriver.SetFunctionalMode(IFieldbusDriver::SYNCHRONOUS), eFieldbusErrorType::NOT_SUPPORTED);
        EXPECT_EQ(wDriver.GetFunctionalMode(), IFieldbusDriver::ASYNCHRONOUS);
        wDriver.AutotestYou();
        CommunicationModule::InterprocessMessage wMessage;
        wDriver.ProcessDirectAccess(DIRECT_READ_REGISTER, wMessage,
                                    [&wCalled](std::map<std::string, std::string>&) { wCalled = true; });
        ConfigurationModule::DictionnaryType wParam{{"key", "value"}};
        EXPECT_FALSE(wDriver.ProcessCommand(wParam, [&wCalled](bool, std::string) { wCalled = true; }));
        EXPECT_EQ(wParam, (ConfigurationModule::DictionnaryType{{"key", "value"}}));
        EXPECT_FALSE(wCalled);
        EXPECT_EQ(wDriver.GetActiveRequestNumber(), 0);

        EXPECT_TRUE(LogLines().empty());
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
    }

    TEST(LocalIoDriverLifecycle, PublishesItselfOnConstructionAndWithdrawsOnDestruction)
    {
        StandIn::Reset();
        LocalIoContainer wContainer(true, ANALOG1, 1, nullptr);
        auto wpDriver = std::make_unique<LocalIoDriver>();
        ILocalIoDriver* wpInput = wpDriver.get();
        // The input interface is the first base: the published pointer is the driver's own address.
        EXPECT_EQ(static_cast<void*>(wpInput), static_cast<void*>(wpDriver.get()));
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), wpInput);
        ASSERT_EQ(wpDriver->Request(&wContainer), eFieldbusErrorType::NO_ERROR);
        StandIn::Reset();

        wpDriver.reset();
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), nullptr);
        EXPECT_EQ(StandIn::LocalIoDriverPublications(), (std::vector<ILocalIoDriver*>{nullptr}));
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        // The product's container is untouched.
        EXPECT_TRUE(wContainer.IsSubscription());
        EXPECT_EQ(wContainer.GetType(), ANALOG1);
    }
} // namespace
