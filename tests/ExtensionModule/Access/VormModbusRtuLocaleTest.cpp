// Access layer: parameter texts, messages and decoded values are the same whatever locale the backend
// process has set; a decimal-comma locale must not turn a not-available sentinel into a valid value.
#include <clocale>
#include <locale>
#include <stdexcept>

#include "AccessLayerFixture.h"

namespace AccessTest
{
    using namespace ConfigurationModule;
    using TestSupport::LogLines;

    const char* const gcDecimalCommaLocale = "de_DE.UTF-8";

    // What one run shows: the parameters of every request sent, the log, and what each answer delivered.
    struct sRun
    {
        std::vector<Params> mParameters;
        std::vector<std::string> mLog;
        std::vector<int> mStatuses;
        std::vector<double> mValues;
    };

    class LocaleTest : public AccessLayerTest
    {
    protected:
        void TearDown() override
        {
            // Restores the C++ global locale, which also sets the C one.
            std::locale::global(std::locale::classic());
            std::setlocale(LC_ALL, "C");
        }

        sRun Run()
        {
            StandIn::Reset();
            mpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
            mpAccess = std::make_unique<VormModbusRtu>(
                "Dunlin", [this](CoreModule::RawData& arData) { Record(CoreModule::ServiceType, arData); },
                [this](CoreModule::RawData& arData) { Record(CoreModule::SettingType, arData); });
            ClearDeliveries();
            Connect("12345");

            struct sRequest
            {
                sServiceConfigType mRecord;
                std::vector<std::uint8_t> mAnswer;
            };
            auto wWith = [](sServiceConfigType aRecord, bool aHasNa, double aNa, double aResolution, std::int64_t aMask) {
                aRecord.mHasValueNotAvailable = aHasNa;
                aRecord.mValueNotAvailable = aNa;
                aRecord.mResolution = aResolution;
                aRecord.mValueMask = aMask;
                aRecord.mPriority = 12345;
                return aRecord;
            };
            const std::vector<sRequest> wRequests = {
                // The device's sentinel: not available, whatever the locale.
                {wWith(Service(40000, 1, VALUE_FORMAT_U16), true, 65535.0, 0.1, 0), {0xFF, 0xFF}},
                {wWith(Service(40001, 1, VALUE_FORMAT_S16), true, -1.0, 1.0, 0), {0xFF, 0xFF}},
                // A sentinel with a fraction, and a value that is not it.
                {wWith(Service(40002, 2, VALUE_FORMAT_IEE754_32), true, 1.5, 1.0, 0), {0x3F, 0xC0, 0x00, 0x00}},
                {wWith(Service(40003, 2, VALUE_FORMAT_U32), true, 1234567.0, 0.001, 4294901760LL), {0x00, 0x12, 0xD6, 0x87}},
            };
            sRun wRun;
            std::uint16_t wId = 1000;
            for (const sRequest& wRequest : wRequests)
            {
                EXPECT_TRUE(mpAccess->AddRequest(1234, wId++, wRequest.mRecord));
                const auto wCall = mpDriver->Calls().back();
                wRun.mParameters.push_back(wCall.mParameters);
                EXPECT_TRUE(mpDriver->Answer(wCall.mId, ErrorType::NO_ERROR, wRequest.mAnswer));
            }
            sSettingConfigType wSetting = Setting(50000, 1, VALUE_FORMAT_U16);
            wSetting.mHasValueNotAvailable = true;
            wSetting.mValueNotAvailable = 65535.0;
            EXPECT_TRUE(mpAccess->AddRequest(1234, 2000, wSetting));
            const auto wCall = mpDriver->Calls().back();
            wRun.mParameters.push_back(wCall.mParameters);
            EXPECT_TRUE(mpDriver->Answer(wCall.mId, ErrorType::NO_ERROR, {0xFF, 0xFF}));
            // A wrong byte count names its counts in the message.
            EXPECT_TRUE(mpDriver->Answer(wCall.mId, ErrorType::NO_ERROR, std::vector<std::uint8_t>(1234, 0)));

            for (const sDelivery& wDelivery : Deliveries())
            {
                wRun.mStatuses.push_back(wDelivery.mData.GetStatus());
                wRun.mValues.push_back(wDelivery.mData.GetValue());
            }
            mpAccess.reset();
            wRun.mLog = LogLines();
            return wRun;
        }
    };

    TEST_F(LocaleTest, DecimalCommaLocaleGivesTheTextsAndValuesOfTheCLocale)
    {
        std::setlocale(LC_ALL, "C");
        const sRun wClassic = Run();
        ASSERT_EQ(6u, wClassic.mStatuses.size());
        EXPECT_EQ(std::vector<int>({CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE, CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE,
                                    CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE, CoreModule::RAW_DATA_STATUS_VALID,
                                    CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE, CoreModule::RAW_DATA_STATUS_ERROR}),
                  wClassic.mStatuses);
        EXPECT_EQ("65535.000000", wClassic.mParameters[0].at(MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL));
        EXPECT_EQ("1.500000", wClassic.mParameters[2].at(MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL));
        EXPECT_EQ("4294901760", wClassic.mParameters[3].at(MODBUS_REQ_PARAM_MASK));
        EXPECT_EQ("12345", wClassic.mParameters[0].at(MODBUS_REQ_PARAM_DATA_PRIORITY));
        EXPECT_EQ("40000", wClassic.mParameters[0].at(MODBUS_REQ_PARAM_DATA_ADDRESS));

        // Both the C++ global locale (streams) and the C one (strtod and the like).
        try
        {
            std::locale::global(std::locale(gcDecimalCommaLocale));
        }
        catch (const std::runtime_error&)
        {
            GTEST_SKIP() << "the locale " << gcDecimalCommaLocale << " is not installed";
        }
        ASSERT_STREQ(gcDecimalCommaLocale, std::setlocale(LC_ALL, nullptr));
        const sRun wDecimalComma = Run();
        EXPECT_EQ(wClassic.mParameters, wDecimalComma.mParameters);
        EXPECT_EQ(wClassic.mStatuses, wDecimalComma.mStatuses);
        EXPECT_EQ(wClassic.mValues, wDecimalComma.mValues);
        EXPECT_EQ(wClassic.mLog, wDecimalComma.mLog);
    }
} // namespace AccessTest
