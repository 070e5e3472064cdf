// Local-I/O products: decoding a reading, the checks of the container, PulseCounter's total and its initial value.
#include <gtest/gtest.h>

#include <cmath>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "LocalIoProductFixture.h"
#include "StandInObjects.h"

using namespace LocalIoProductTest;
using TestSupport::LogLines;

namespace
{
    using Bytes = CoreModule::RawData::UndecodedRawDataType;
    using Lines = std::vector<std::string>;

    // Lets a PulseCounter count from 0 so that every class decodes a first reading.
    void StartCounting(VirtualProduct& arProduct, const sProductClass& arClass)
    {
        if (arClass.mProductType == std::string("PULSECOUNTER"))
        {
            arProduct.SetInitialValue(0, 7, 0.0, false);
        }
    }

    TEST_P(EveryLocalIoProduct, ContainerOfAnotherKindOrNullIsRejected)
    {
        Subscribe();
        StartCounting(*mpProduct, mrClass);
        StandIn::ClearLog();
        ExtensionModule::ModbusContainer wModbus(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        mpProduct->FieldbusDedicatedCallback(&wModbus);
        mpProduct->FieldbusDedicatedCallback(nullptr);
        EXPECT_EQ(LogLines(), (Lines{Line("E", mrClass, "FieldbusDedicatedCallback", mrClass.mUnknownContainerType),
                                     Line("E", mrClass, "FieldbusDedicatedCallback", mrClass.mUnknownContainerType)}));
        EXPECT_TRUE(mSystemData.GetUpdates().empty());
    }

    TEST_P(EveryLocalIoProduct, LocalIoContainerOfAnotherProductIsRejected)
    {
        Subscribe();
        StartCounting(*mpProduct, mrClass);
        StandIn::ClearLog();
        LocalIoContainer wForeign(true, mrClass.mAccepted[0], scServiceId, nullptr);
        wForeign.GetTheContainerRawData().SetSystemId(0, scServiceId);
        wForeign.GetTheContainerRawData().SetRawBytes(
            mrClass.mProductType == std::string("BINARYINPUT") ? Bytes{1} : Bytes{0x10, 0x27, 0, 0});
        mpProduct->FieldbusDedicatedCallback(&wForeign);
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "FieldbusDedicatedCallback", mrClass.mUnknownContainer)});
        EXPECT_TRUE(mSystemData.GetUpdates().empty());
    }

    TEST_P(EveryLocalIoProduct, WrongByteCountIsRejected)
    {
        Subscribe();
        StartCounting(*mpProduct, mrClass);
        StandIn::ClearLog();
        const bool wBinary = mrClass.mProductType == std::string("BINARYINPUT");
        ASSERT_TRUE(mpDriver->Deliver(mrClass.mAccepted[0], wBinary ? Bytes{1, 0, 0, 0} : Bytes{1, 0, 0}));
        Lines wExpected;
        if (wBinary)
        {
            wExpected.push_back(Line("D", mrClass, "FieldbusDedicatedCallback", "Process container!"));
        }
        wExpected.push_back(Line("E", mrClass, "FieldbusDedicatedCallback", mrClass.mInvalidRawData));
        EXPECT_EQ(LogLines(), wExpected);
        EXPECT_TRUE(mSystemData.GetUpdates().empty());
    }

    struct sReadingCase
    {
        const char* mName;
        const char* mPlugin;
        double mConfiguredResolution;
        Bytes mBytes;
        int mStatus;
        double mValue;
    };

    const sReadingCase scReadings[] = {
        // Analog: thousandths of the reading, valid from 3900 to 20100 inclusive; resolution 1.0 stamps 0.001.
        {"AnalogBelowWindow", "analog-input-plugin", 1.0, {0x3B, 0x0F, 0, 0}, 2, 0.0},     // 3899
        {"AnalogLowerBound", "analog-input-plugin", 1.0, {0x3C, 0x0F, 0, 0}, 1, 3.9},      // 3900
        {"AnalogUpperBound", "analog-input-plugin", 1.0, {0x84, 0x4E, 0, 0}, 1, 20.1},     // 20100
        {"AnalogAboveWindow", "analog-input-plugin", 1.0, {0x85, 0x4E, 0, 0}, 2, 0.0},     // 20101
        {"AnalogNegative", "analog-input-plugin", 1.0, {0xFE, 0xFF, 0xFF, 0xFF}, 2, 0.0},  // -2
        {"AnalogScaled", "analog-input-plugin", 2.5, {0x10, 0x27, 0, 0}, 1, 25.0},         // 10000 * 2.5 / 1000
        {"AnalogFarBelowAsUnsigned", "analog-input-plugin", 1.0, {0, 0, 0, 0x80}, 2, 0.0}, // INT32_MIN, not 2^31
        // Temperature: hundredths of a degree whatever the configured resolution.
        {"TemperaturePositive", "temperature-sensor-plugin", 5.0, {0x29, 0x09, 0, 0}, 1, 23.45},       // 2345
        {"TemperatureNegative", "temperature-sensor-plugin", 1.0, {0x1E, 0xFB, 0xFF, 0xFF}, 1, -12.5}, // -1250
        // Binary: any byte but 0 is on.
        {"BinaryOn", "binary-input-plugin", 1.0, {0x7F}, 1, 1.0},
        {"BinaryHighBit", "binary-input-plugin", 1.0, {0x80}, 1, 1.0},
        {"BinaryOff", "binary-input-plugin", 1.0, {0x00}, 1, 0.0},
    };

    class LocalIoReading : public ::testing::TestWithParam<sReadingCase>, public LocalIoProductFixture
    {
    protected:
        LocalIoReading() : LocalIoProductFixture(ClassOf(GetParam().mPlugin)) {}
        void SetUp() override { SetUpProduct(); }
    };

    TEST_P(LocalIoReading, ReadingIsDecodedAndHandedOver)
    {
        const sReadingCase& wCase = GetParam();
        Subscribe(Service(true, wCase.mConfiguredResolution));
        ASSERT_TRUE(mpDriver->Deliver(mrClass.mAccepted[0], wCase.mBytes));
        const auto wUpdates = mSystemData.GetUpdates();
        ASSERT_EQ(wUpdates.size(), 1u);
        EXPECT_EQ(wUpdates[0].mStatus, wCase.mStatus);
        EXPECT_NEAR(wUpdates[0].mValue, wCase.mValue, 1e-12);
        const Lines wExpected = mrClass.mProductType == std::string("BINARYINPUT")
                                    ? Lines{Line("D", mrClass, "FieldbusDedicatedCallback", "Process container!")}
                                    : Lines{};
        EXPECT_EQ(LogLines(), wExpected);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, LocalIoReading, ::testing::ValuesIn(scReadings),
                             [](const ::testing::TestParamInfo<sReadingCase>& arInfo) {
                                 return std::string(arInfo.param.mName);
                             });

    struct sFailedUpdateCase
    {
        const char* mPlugin;
        double mConfiguredResolution;
        Bytes mBytes;
        const char* mText;
    };

    // With no system datum for the service the backend takes nothing; the value is written as a default double.
    const sFailedUpdateCase scFailedUpdates[] = {
        {"pulse-counter-plugin",
         0.5,
         {0x05, 0, 0, 0},
         "PULSECOUNTER updated service 7 fails with value: 1e+06"}, // 999997.5 + 2.5
        {"analog-input-plugin",
         1.0 / 3.0,
         {0xA0, 0x0F, 0, 0},
         "ANALOGINPUT updated service 7 fails with value: 1.33333"}, // 4000 / 3000
        {"analog-input-plugin", 1.0, {0x3B, 0x0F, 0, 0}, "ANALOGINPUT updated service 7 fails with value: 0"},
        {"temperature-sensor-plugin", 1.0, {0x29, 0x09, 0, 0}, "TEMPERATURESENSOR updated temperature fails with value: 23.45"},
        {"binary-input-plugin", 1.0, {0x01}, "BINARYINPUT updated status fails with value: 1"},
    };

    class LocalIoFailedUpdate : public ::testing::TestWithParam<sFailedUpdateCase>, public LocalIoProductFixture
    {
    protected:
        LocalIoFailedUpdate() : LocalIoProductFixture(ClassOf(GetParam().mPlugin)) {}
        void SetUp() override { SetUpProduct(); }
    };

    TEST_P(LocalIoFailedUpdate, RefusedHandOverIsLoggedWithTheValue)
    {
        const sFailedUpdateCase& wCase = GetParam();
        Bind(mrClass.mAccepted[0]);
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(5, scServiceId, Service(true, wCase.mConfiguredResolution)));
        mpProduct->SetInitialValue(5, scServiceId, 999997.5, false);
        StandIn::ClearLog();
        ASSERT_TRUE(mpDriver->Deliver(mrClass.mAccepted[0], wCase.mBytes));
        Lines wLines = LogLines();
        ASSERT_FALSE(wLines.empty());
        EXPECT_EQ(wLines.back(), Line("E", mrClass, "FieldbusDedicatedCallback", wCase.mText));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, LocalIoFailedUpdate, ::testing::ValuesIn(scFailedUpdates));

    class PulseCounterReading : public ::testing::Test, public LocalIoProductFixture
    {
    protected:
        PulseCounterReading() : LocalIoProductFixture(ClassOf("pulse-counter-plugin")) {}
        void SetUp() override { SetUpProduct(); }

        void Pulses(const Bytes& arBytes) { ASSERT_TRUE(mpDriver->Deliver(mrClass.mAccepted[0], arBytes)); }
        std::vector<StandIn::SystemData::sUpdate> Updates() const { return mSystemData.GetUpdates(); }
    };

    TEST_F(PulseCounterReading, ReadingsBeforeAnInitialValueAreDropped)
    {
        Subscribe();
        Pulses({0x05, 0, 0, 0});
        mpProduct->SetInitialValue(0, scServiceId, std::nan(""), true);
        Pulses({0x05, 0, 0, 0});
        EXPECT_TRUE(Updates().empty());
        EXPECT_TRUE(LogLines().empty());
        // A lost reading is not added later.
        mpProduct->SetInitialValue(0, scServiceId, 0.0, false);
        Pulses({0x01, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 1.0);
    }

    TEST_F(PulseCounterReading, InitialValueWithoutTheOffsetThenTheRunningTotal)
    {
        Subscribe(Service(true, 0.5, 10.0, 1));
        EXPECT_TRUE(mSystemData.IsWaitingInitialValue());
        EXPECT_TRUE(mpProduct->SetInitialValue(0, scServiceId, 100.0, true));
        EXPECT_FALSE(mSystemData.IsWaitingInitialValue());
        EXPECT_EQ(mSystemData.GetInitialValueNotifications(), 1);
        Pulses({0x05, 0, 0, 0}); // 90 + 5 * 0.5
        Pulses({0x05, 0, 0, 0}); // 92.5 + 5 * 0.5
        ASSERT_EQ(Updates().size(), 2u);
        EXPECT_EQ(Updates()[0].mStatus, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 92.5);
        EXPECT_EQ(Updates()[1].mStatus, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_DOUBLE_EQ(Updates()[1].mValue, 95.0);
        EXPECT_TRUE(LogLines().empty());
    }

    TEST_F(PulseCounterReading, InitialValueIsConvertedFromTheSystemUnit)
    {
        Subscribe(Service(true, 1.0, 1.0, 201));
        mpProduct->SetInitialValue(0, scServiceId, 5000.0, true); // 5000 Wh = 5 kWh, less the offset 1
        Pulses({0, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 4.0);
    }

    TEST_F(PulseCounterReading, UnavailableInitialValueIsTakenAsItComes)
    {
        Subscribe(Service(true, 1.0, 10.0, 201));
        EXPECT_TRUE(mpProduct->SetInitialValue(0, scServiceId, 5000.0, false));
        EXPECT_EQ(mSystemData.GetInitialValueNotifications(), 1);
        Pulses({0, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 5000.0);
    }

    TEST_F(PulseCounterReading, InitialValueForAnUnknownServiceStillSetsTheTotal)
    {
        Subscribe();
        EXPECT_TRUE(mpProduct->SetInitialValue(3, 99, 12.0, true));
        EXPECT_EQ(mSystemData.GetInitialValueNotifications(), 0);
        Pulses({0, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 12.0);
    }

    TEST_F(PulseCounterReading, NegativeCountLowersTheTotal)
    {
        Subscribe();
        mpProduct->SetInitialValue(0, scServiceId, 10.0, false);
        Pulses({0xFF, 0xFF, 0xFF, 0xFF}); // -1
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 9.0);
    }

    TEST_F(PulseCounterReading, WrongByteCountLeavesTheTotal)
    {
        Subscribe();
        mpProduct->SetInitialValue(0, scServiceId, 10.0, false);
        Pulses({0x05, 0, 0});
        Pulses({0x01, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 11.0);
    }

    TEST_F(PulseCounterReading, RefusedHandOverKeepsTheIncrementInTheTotal)
    {
        // Channel 5 has no system datum until after the first reading: the backend refuses that one.
        Bind(mrClass.mAccepted[0]);
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(5, scServiceId, Service()));
        mpProduct->SetInitialValue(5, scServiceId, 0.0, false);
        Pulses({0x02, 0, 0, 0});
        EXPECT_EQ(LogLines(),
                  Lines{Line("E", mrClass, "FieldbusDedicatedCallback", "PULSECOUNTER updated service 7 fails with value: 2")});
        StandIn::ProductSide(*mpProduct).AttachSystemData(5, &mSystemData);
        Pulses({0x03, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 5.0);
    }

    TEST_F(PulseCounterReading, CloneCarriesTheTotal)
    {
        Subscribe();
        mpProduct->SetInitialValue(0, scServiceId, 40.0, false);
        std::unique_ptr<VirtualProduct> wpClone(mpProduct->Clone());
        ASSERT_TRUE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        StandIn::ProductSide(*wpClone).ConnectFieldbus("LOCALIO", mpDriver);
        StandIn::ProductSide(*wpClone).AttachSystemData(0, &mSystemData);
        ASSERT_TRUE(wpClone->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_FALSE(mSystemData.IsWaitingInitialValue());
        Pulses({0x02, 0, 0, 0});
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_DOUBLE_EQ(Updates()[0].mValue, 42.0);
    }
} // namespace
