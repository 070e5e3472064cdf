// Raw bytes and messages of each local input reading, through the driver's dispatch, in the "C" locale and in
// a locale with a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LocalIoDriverFixture.h"

using namespace ExtensionModule;
using TestSupport::DriverOrigin;
using TestSupport::LogLines;

namespace
{
    using Bytes = CoreModule::RawData::UndecodedRawDataType;

    enum eReader
    {
        READ_INT,   // std::stoi
        READ_FLOAT, // std::stof
        READ_FLAG
    };

    struct sConversion
    {
        const char* mpName;
        eLocalIoType mType;
        eReader mReader;
        std::string mText; // the reading, for text kinds
        bool mFlag;        // the reading, for status kinds
        bool mOk;
        Bytes mBytes;        // stored on success
        std::string mDebug;  // debug line of a success, empty when none
        std::string mFailed; // head of the error of a failure, before the exception's own text
        std::string mWhy;    // that text when the standard conversion itself accepts the reading, else empty
    };

    // A failing case names its row and reading rather than dumping its bytes.
    void PrintTo(const sConversion& arCase, std::ostream* apStream)
    {
        *apStream << arCase.mpName << " '" << arCase.mText << "'";
    }

    const char* const scDecimalCommaLocale = "de_DE.UTF-8";

    // The description text of the standard conversion's own failure for that text.
    std::string StandardFailureText(eReader aReader, const std::string& arText)
    {
        try
        {
            if (aReader == READ_INT)
            {
                (void)std::stoi(arText);
            }
            else
            {
                (void)std::stof(arText);
            }
        }
        catch (const std::exception& arException)
        {
            return arException.what();
        }
        ADD_FAILURE() << "'" << arText << "' converts";
        return std::string();
    }

    // Switches the process to another locale and back, as a backend may do for its own texts.
    class ProcessLocale
    {
    public:
        explicit ProcessLocale(const char* apName) : mPrevious(std::setlocale(LC_ALL, nullptr))
        {
            mSwitched = std::setlocale(LC_ALL, apName) != nullptr;
        }
        ~ProcessLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
        ProcessLocale(const ProcessLocale&) = delete;
        ProcessLocale& operator=(const ProcessLocale&) = delete;
        bool Switched() const { return mSwitched; }

    private:
        std::string mPrevious;
        bool mSwitched = false;
    };

    class LocalInputConversion : public TestSupport::LocalIoDriverFixture, public ::testing::WithParamInterface<sConversion>
    {
    protected:
        // The log a reading must leave, worked out before any change of locale.
        std::vector<std::string> ExpectedLog(const sConversion& arCase)
        {
            std::vector<std::string> wExpectedLog;
            if (arCase.mOk)
            {
                if (!arCase.mDebug.empty())
                {
                    wExpectedLog.push_back(arCase.mDebug);
                }
            }
            else
            {
                wExpectedLog.push_back(arCase.mFailed +
                                       (arCase.mWhy.empty() ? StandardFailureText(arCase.mReader, arCase.mText) : arCase.mWhy));
                wExpectedLog.push_back("E|7|" + DriverOrigin("UpdateLocalInput") + "|Unable to update localio with result!");
            }
            return wExpectedLog;
        }

        void CheckReading(const sConversion& arCase, const std::vector<std::string>& arExpectedLog)
        {
            LocalIoContainer* wpContainer = Subscribed(arCase.mType);
            CoreModule::RawData& wData = wpContainer->GetTheContainerRawData();
            const Bytes wPrevious{0xAB, 0xCD};
            wData.SetRawBytes(wPrevious);
            wData.SetStatus(CoreModule::RAW_DATA_STATUS_TIMEOUT);
            wData.SetResolution(0.5);

            if (arCase.mReader == READ_FLAG)
            {
                mpDriver->UpdateLocalInput(arCase.mType, arCase.mFlag);
            }
            else
            {
                mpDriver->UpdateLocalInput(arCase.mType, arCase.mText);
            }

            if (arCase.mOk)
            {
                EXPECT_EQ(wData.GetRawBytes(), arCase.mBytes);
                ASSERT_EQ(mHandovers.size(), 1u);
                EXPECT_EQ(mHandovers[0].mpContainer, wpContainer);
                EXPECT_TRUE(mHandovers[0].mHasResult);
            }
            else
            {
                EXPECT_EQ(wData.GetRawBytes(), wPrevious);
                EXPECT_TRUE(mHandovers.empty());
            }
            EXPECT_EQ(LogLines(), arExpectedLog);
            // Only the bytes are the driver's to write.
            EXPECT_EQ(wData.GetStatus(), CoreModule::RAW_DATA_STATUS_TIMEOUT);
            EXPECT_EQ(wData.GetResolution(), 0.5);
            EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        }
    };

    TEST_P(LocalInputConversion, StoresTheBytesOfItsKindOrKeepsThePreviousOnes)
    {
        CheckReading(GetParam(), ExpectedLog(GetParam()));
    }

    // A backend that sets a locale with a decimal comma must not change what a reading stores: "." stays the point.
    TEST_P(LocalInputConversion, ConvertsAlikeUnderADecimalCommaLocale)
    {
        const std::vector<std::string> wExpectedLog = ExpectedLog(GetParam());
        const ProcessLocale wLocale(scDecimalCommaLocale);
        if (!wLocale.Switched())
        {
            GTEST_SKIP() << "locale " << scDecimalCommaLocale << " is not available";
        }
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        CheckReading(GetParam(), wExpectedLog);
    }

    const eLocalIoType PULSE1 = eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1;
    const eLocalIoType PULSE2 = eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2;
    const eLocalIoType STATUS1 = eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1;
    const eLocalIoType STATUS2 = eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2;
    const eLocalIoType ANALOG1 = eLocalIoType::LOCALIO_ANALOG_INPUT1;
    const eLocalIoType ANALOG2 = eLocalIoType::LOCALIO_ANALOG_INPUT2;
    const eLocalIoType INTERNAL = eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL;
    const eLocalIoType PT100 = eLocalIoType::LOCALIO_TEMPERATURE_PT100;

    const std::string scPulse = "D|7|" + DriverOrigin("UpdateDigitalPulseInput") + "|Raw pulse count: ";
    const std::string scStatus = "D|7|" + DriverOrigin("UpdateDigitalStatusInput") + "|Raw status: ";
    const std::string scAnalog = "D|7|" + DriverOrigin("UpdateAnalogInput") + "|Raw analog input: ";
    std::string PulseFailed(const std::string& arText)
    {
        return "E|7|" + DriverOrigin("UpdateDigitalPulseInput") + "|Unable to convert digital pulse input value '" + arText +
               "' to int: ";
    }
    std::string AnalogFailed(const std::string& arText)
    {
        return "E|7|" + DriverOrigin("UpdateAnalogInput") + "|Unable to convert analog input value '" + arText + "' to double: ";
    }
    std::string TemperaturFailed(const std::string& arText)
    {
        return "E|7|" + DriverOrigin("UpdateTemperaturInput") + "|Unable to convert temperatur input value '" + arText +
               "' to double: ";
    }

    sConversion Converts(const char* apName, eLocalIoType aType, eReader aReader, const std::string& arText, Bytes aBytes,
                         const std::string& arDebug)
    {
        return {apName, aType, aReader, arText, false, true, aBytes, arDebug, std::string(), std::string()};
    }
    sConversion Fails(const char* apName, eLocalIoType aType, eReader aReader, const std::string& arText,
                      const std::string& arFailed, const std::string& arWhy = std::string())
    {
        return {apName, aType, aReader, arText, false, false, Bytes(), std::string(), arFailed, arWhy};
    }
    sConversion Flag(const char* apName, eLocalIoType aType, bool aFlag, Bytes aBytes, const std::string& arDebug)
    {
        return {apName, aType, READ_FLAG, std::string(), aFlag, true, aBytes, arDebug, std::string(), std::string()};
    }

    INSTANTIATE_TEST_SUITE_P(
        Readings, LocalInputConversion,
        ::testing::Values(
            // Pulse counts: base-10 int, held as its unsigned 32-bit pattern, least significant byte first.
            Converts("Pulse42", PULSE1, READ_INT, "42", {0x2A, 0x00, 0x00, 0x00}, scPulse + "42"),
            Converts("PulseBlankAndTrailingWord", PULSE2, READ_INT, " 42 words", {0x2A, 0x00, 0x00, 0x00}, scPulse + "42"),
            Converts("PulseMinusOne", PULSE1, READ_INT, "-1", {0xFF, 0xFF, 0xFF, 0xFF}, scPulse + "4294967295"),
            Fails("PulseBeyondInt", PULSE1, READ_INT, "2147483648", PulseFailed("2147483648")),
            Fails("PulseEmpty", PULSE1, READ_INT, "", PulseFailed("")),
            Fails("PulseLetters", PULSE2, READ_INT, "abc", PulseFailed("abc")),
            // White space, a plus sign and a leading "0x", read as the digit 0, as std::stoi reads them.
            Converts("PulsePlusAfterWhiteSpace", PULSE2, READ_INT, "\t\n +17", {0x11, 0x00, 0x00, 0x00}, scPulse + "17"),
            Converts("PulseHexPrefix", PULSE1, READ_INT, "0x1A", {0x00, 0x00, 0x00, 0x00}, scPulse + "0"),
            Converts("PulseLowestInt", PULSE1, READ_INT, "-2147483648", {0x00, 0x00, 0x00, 0x80}, scPulse + "2147483648"),
            Fails("PulseTwoSigns", PULSE1, READ_INT, "+-1", PulseFailed("+-1")),
            // Status: exactly one byte.
            Flag("StatusTrue", STATUS1, true, {0x01}, scStatus + "1"),
            Flag("StatusFalse", STATUS2, false, {0x00}, scStatus + "0"),
            // Analog: single-precision reading x 1000, halves away from zero, clamped to int32.
            Converts("Analog12_3456", ANALOG1, READ_FLOAT, "12.3456", {0x3A, 0x30, 0x00, 0x00}, scAnalog + "12346"),
            // -0.0015f = -0.00150000001 -> -1.50000001 -> -2
            Converts("AnalogSmallNegative", ANALOG2, READ_FLOAT, "-0.0015", {0xFE, 0xFF, 0xFF, 0xFF}, scAnalog + "-2"),
            // 3.8995f = 3.89949989 -> 3899.49989 -> 3899 (0x0F3B)
            Converts("Analog3_8995", ANALOG1, READ_FLOAT, "3.8995", {0x3B, 0x0F, 0x00, 0x00}, scAnalog + "3899"),
            // 20.1005f = 20.1005001 -> 20100.5001 -> 20101 (0x4E85)
            Converts("Analog20_1005", ANALOG1, READ_FLOAT, "20.1005", {0x85, 0x4E, 0x00, 0x00}, scAnalog + "20101"),
            // 3e6 x 1000 = 3e9, clamped
            Converts("AnalogThreeMillion", ANALOG1, READ_FLOAT, "3e6", {0xFF, 0xFF, 0xFF, 0x7F}, scAnalog + "2147483647"),
            Converts("AnalogInf", ANALOG1, READ_FLOAT, "inf", {0xFF, 0xFF, 0xFF, 0x7F}, scAnalog + "2147483647"),
            Converts("AnalogMinusInf", ANALOG2, READ_FLOAT, "-inf", {0x00, 0x00, 0x00, 0x80}, scAnalog + "-2147483648"),
            Converts("AnalogNan", ANALOG1, READ_FLOAT, "nan", {0x00, 0x00, 0x00, 0x00}, scAnalog + "0"),
            Fails("AnalogBeyondFloat", ANALOG1, READ_FLOAT, "1e39", AnalogFailed("1e39")),
            Fails("AnalogLetters", ANALOG2, READ_FLOAT, "volts", AnalogFailed("volts")),
            // What std::stof reads besides plain decimals. A comma ends the number whatever the locale: 4,5 is 4.
            Converts("AnalogCommaEndsTheNumber", ANALOG1, READ_FLOAT, "4,5", {0xA0, 0x0F, 0x00, 0x00}, scAnalog + "4000"),
            Converts("AnalogPlusAfterWhiteSpace", ANALOG2, READ_FLOAT, " \t+4.5V", {0x94, 0x11, 0x00, 0x00}, scAnalog + "4500"),
            // 0x1.8p2 = 1.5 x 4 = 6 -> 6000 (0x1770)
            Converts("AnalogHexFloat", ANALOG1, READ_FLOAT, "0x1.8p2", {0x70, 0x17, 0x00, 0x00}, scAnalog + "6000"),
            // 1.25e1 = 12.5 -> 12500 (0x30D4)
            Converts("AnalogExponent", ANALOG1, READ_FLOAT, "1.25e1", {0xD4, 0x30, 0x00, 0x00}, scAnalog + "12500"),
            Converts("AnalogNanWithPayload", ANALOG2, READ_FLOAT, "nan(12)", {0x00, 0x00, 0x00, 0x00}, scAnalog + "0"),
            Fails("AnalogBelowFloat", ANALOG1, READ_FLOAT, "1e-50", AnalogFailed("1e-50")),
            // Temperature: x 100, no debug message.
            Converts("Temperature23_45", INTERNAL, READ_FLOAT, "23.45", {0x29, 0x09, 0x00, 0x00}, std::string()),
            // 2.675f = 2.67499995 -> 267.499995 -> 267 (0x010B)
            Converts("Temperature2_675", PT100, READ_FLOAT, "2.675", {0x0B, 0x01, 0x00, 0x00}, std::string()),
            // 0.005f = 0.00499999989 -> 0.499999989 -> 0
            Converts("Temperature0_005", INTERNAL, READ_FLOAT, "0.005", {0x00, 0x00, 0x00, 0x00}, std::string()),
            Fails("TemperatureEmpty", PT100, READ_FLOAT, "", TemperaturFailed("")),
            // 12.5 with a decimal point is 1250 (0x04E2) in every locale.
            Converts("TemperatureDecimalPoint", PT100, READ_FLOAT, " 12.5", {0xE2, 0x04, 0x00, 0x00}, std::string()),
            // A temperature that the raw bytes cannot carry is no reading (the full table is the product's end-to-end test).
            Fails("TemperatureNan", INTERNAL, READ_FLOAT, "nan", TemperaturFailed("nan"), "not a number"),
            Fails("TemperatureInf", PT100, READ_FLOAT, "inf", TemperaturFailed("inf"), "beyond the signed 32-bit range")),
        [](const ::testing::TestParamInfo<sConversion>& arInfo) { return std::string(arInfo.param.mpName); });
} // namespace
