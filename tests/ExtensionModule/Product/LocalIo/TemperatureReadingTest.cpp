// Temperature readings through the driver plug-in and the temperature-sensor plug-in: what the backend receives,
// the bytes in the container and the log. A reading the raw bytes cannot carry is never handed over as valid.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ExtensionModule/ILocalIoDriver.h"
#include "LocalIoProductFixture.h"
#include "StandInObjects.h"

using namespace LocalIoProductTest;

namespace
{
    using Bytes = CoreModule::RawData::UndecodedRawDataType;

    struct sTemperatureCase
    {
        const char* mpName;
        const char* mpReading;
        bool mOk;
        Bytes mBytes;      // stored and handed over, when it converts
        double mValue;     // handed over as valid, when it converts
        const char* mpWhy; // the description closing the driver's error, when it does not
    };

    void PrintTo(const sTemperatureCase& arCase, std::ostream* apStream)
    {
        *apStream << arCase.mpName << " '" << arCase.mpReading << "'";
    }

    const char* const scNotANumber = "not a number";
    const char* const scBeyond = "beyond the signed 32-bit range";

    const sTemperatureCase scCases[] = {
        // No number: refused rather than reported as 0 degrees.
        {"Nan", "nan", false, {}, 0.0, scNotANumber},
        {"NanMixedCase", "NaN", false, {}, 0.0, scNotANumber},
        {"MinusNan", "-nan", false, {}, 0.0, scNotANumber},
        // Infinite, or finite in single precision but beyond -2147483648..2147483647 hundredths.
        {"Inf", "inf", false, {}, 0.0, scBeyond},
        {"MinusInf", "-inf", false, {}, 0.0, scBeyond},
        {"HugePositive", "99999999999999999999999", false, {}, 0.0, scBeyond},
        {"HugeNegative", "-99999999999999999999999", false, {}, 0.0, scBeyond},
        {"IntMaxPlusOne", "2147483648", false, {}, 0.0, scBeyond},
        {"IntMin", "-2147483648", false, {}, 0.0, scBeyond},
        // 21474838 is the next single-precision number above 21474836: 2147483800 hundredths do not fit.
        {"JustBeyondPositive", "21474838", false, {}, 0.0, scBeyond},
        {"JustBeyondNegative", "-21474838", false, {}, 0.0, scBeyond},
        // Beyond single precision: the reading itself fails, as it always has.
        {"BeyondFloat", "1e39", false, {}, 0.0, "stof"},
        // The largest that fits: 21474836.47 reads as 21474836.0f -> 2147483600 = 0x7FFFFFD0.
        {"LargestThatFits", "21474836.47", true, {0xD0, 0xFF, 0xFF, 0x7F}, 21474836.0, nullptr},
        // -21474836.48 reads as -21474836.0f -> -2147483600 = 0x80000030.
        {"LowestThatFits", "-21474836.48", true, {0x30, 0x00, 0x00, 0x80}, -21474836.0, nullptr},
        {"Zero", "0", true, {0x00, 0x00, 0x00, 0x00}, 0.0, nullptr},
        // -12.5 -> -1250 = 0xFFFFFB1E
        {"Normal", "-12.5", true, {0x1E, 0xFB, 0xFF, 0xFF}, -12.5, nullptr},
    };

    // 23.45 -> 2345 = 0x0929: what every case finds in the container before its own reading.
    const char* const scFirstReading = "23.45";
    const Bytes scFirstBytes{0x29, 0x09, 0x00, 0x00};

    class TemperatureReading : public ::testing::TestWithParam<std::tuple<sTemperatureCase, eLocalIoType>>
    {
    protected:
        void SetUp() override
        {
            StandIn::Reset();
            mpDriver = RegisterLocalIoDriver(mDrivers);
            ASSERT_NE(mpDriver, nullptr);
            // As the backend's callable, and it also tells which container the driver reported.
            mpDriver->ConnectAsyncRequestCallBack([this](ExtensionModule::IContainer* apContainer, bool aHasResult) {
                if (aHasResult && apContainer != nullptr)
                {
                    mpReported = dynamic_cast<LocalIoContainer*>(apContainer);
                    apContainer->ResultCallback();
                }
            });
            mpInputs = StandIn::PublishedLocalIoDriver();
            ASSERT_NE(mpInputs, nullptr);

            mpProduct = NewProduct("temperature-sensor-plugin");
            ASSERT_NE(mpProduct, nullptr);
            StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", mpDriver);
            StandIn::ProductSide(*mpProduct).AttachSystemData(0, &mData);
            ASSERT_TRUE(mpProduct->InitializeCommunication(mpDriver, Address(Kind())));
            ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, mData.GetIdentifier(), Service()));
        }

        void TearDown() override
        {
            mpProduct.reset();
            mpDriver.reset();
            mDrivers.Clear();
        }

        eLocalIoType Kind() const { return std::get<1>(GetParam()); }

        StandIn::ExtensionManager mDrivers;
        std::shared_ptr<ExtensionModule::IFieldbusDriver> mpDriver;
        ExtensionModule::ILocalIoDriver* mpInputs = nullptr;
        LocalIoContainer* mpReported = nullptr;
        StandIn::SystemData mData{7, ConfigurationModule::VALUE_FORMAT_S32};
        // Declared after the system datum: destroyed first.
        std::shared_ptr<VirtualProduct> mpProduct;
    };

    TEST_P(TemperatureReading, IsHandedOverAsValidOnlyWhenTheRawBytesCarryIt)
    {
        const sTemperatureCase& wCase = std::get<0>(GetParam());
        mpInputs->UpdateLocalInput(Kind(), std::string(scFirstReading));
        ASSERT_NE(mpReported, nullptr);
        LocalIoContainer& wrContainer = *mpReported;
        ASSERT_EQ(wrContainer.GetTheContainerRawData().GetRawBytes(), scFirstBytes);
        ASSERT_EQ(mData.GetUpdates().size(), 1u);
        StandIn::ClearLog();

        mpInputs->UpdateLocalInput(Kind(), std::string(wCase.mpReading));

        const auto wUpdates = mData.GetUpdates();
        const CoreModule::RawData& wrRawData = wrContainer.GetTheContainerRawData();
        if (wCase.mOk)
        {
            ASSERT_EQ(wUpdates.size(), 2u);
            EXPECT_EQ(wUpdates[1].mStatus, CoreModule::RAW_DATA_STATUS_VALID);
            EXPECT_DOUBLE_EQ(wUpdates[1].mValue, wCase.mValue);
            EXPECT_EQ(wrRawData.GetRawBytes(), wCase.mBytes);
            EXPECT_EQ(TestSupport::LogLines(), std::vector<std::string>());
        }
        else
        {
            // Dropped at the driver: the backend hears nothing, the container keeps the previous reading.
            EXPECT_EQ(wUpdates.size(), 1u);
            EXPECT_EQ(wrRawData.GetRawBytes(), scFirstBytes);
            EXPECT_EQ(wrRawData.GetStatus(), CoreModule::RAW_DATA_STATUS_VALID);
            EXPECT_DOUBLE_EQ(wrRawData.GetValue(), 23.45);
            const std::string wDriver = "E|7|PN15ExtensionModule13LocalIoDriverE::";
            EXPECT_EQ(TestSupport::LogLines(),
                      (std::vector<std::string>{wDriver + "UpdateTemperaturInput|Unable to convert temperatur input value '" +
                                                    wCase.mpReading + "' to double: " + wCase.mpWhy,
                                                wDriver + "UpdateLocalInput|Unable to update localio with result!"}));
        }
    }

    INSTANTIATE_TEST_SUITE_P(Readings, TemperatureReading,
                             ::testing::Combine(::testing::ValuesIn(scCases),
                                                ::testing::Values(eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL,
                                                                  eLocalIoType::LOCALIO_TEMPERATURE_PT100)),
                             [](const ::testing::TestParamInfo<std::tuple<sTemperatureCase, eLocalIoType>>& arInfo) {
                                 return std::string(std::get<0>(arInfo.param).mpName) +
                                        (std::get<1>(arInfo.param) == eLocalIoType::LOCALIO_TEMPERATURE_PT100 ? "_Pt100"
                                                                                                              : "_Internal");
                             });
} // namespace
