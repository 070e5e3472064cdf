// Raw bytes and messages of each local input reading, through the driver's dispatch.
#include <gtest/gtest.h>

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
    };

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

    class LocalInputConversion : public TestSupport::LocalIoDriverFixture, public ::testing::WithParamInterface<sConversion>
    {
    };

    TEST_P(LocalInputConversion, StoresTheBytesOfItsKindOrKeepsThePreviousOnes)
    {
        const sConversion& wCase = GetParam();
        LocalIoContainer* wpContainer = Subscribed(wCase.mType);
        CoreModule::RawData& wData = wpContainer->GetTheContainerRawData();
        const Bytes wPrevious{0xAB, 0xCD};
        wData.SetRawBytes(wPrevious);
        wData.SetStatus(CoreModule::RAW_DATA_STATUS_TIMEOUT);
        wData.SetResolution(0.5);

        if (wCase.mReader == READ_FLAG)
        {
            mpDriver->UpdateLocalInput(wCase.mType, wCase.mFlag);
        }
        else
        {
            mpDriver->UpdateLocalInput(wCase.mType, wCase.mText);
        }

        std::vector<std::string> wExpectedLog;
        if (wCase.mOk)
        {
            EXPECT_EQ(wData.GetRawBytes(), wCase.mBytes);
            ASSERT_EQ(mHandovers.size(), 1u);
            EXPECT_EQ(mHandovers[0].mpContainer, wpContainer);
            EXPECT_TRUE(mHandovers[0].mHasResult);
            if (!wCase.mDebug.empty())
            {
                wExpectedLog.push_back(wCase.mDebug);
            }
        }
        else
        {
            EXPECT_EQ(wData.GetRawBytes(), wPrevious);
            EXPECT_TRUE(mHandovers.empty());
            wExpectedLog.push_back(wCase.mFailed + StandardFailureText(wCase.mReader, wCase.mText));
            wExpectedLog.push_back("E|7|" + DriverOrigin("UpdateLocalInput") + "|Unable to update localio with result!");
        }
        EXPECT_EQ(LogLines(), wExpectedLog);
        // Only the bytes are the driver's to write.
        EXPECT_EQ(wData.GetStatus(), CoreModule::RAW_DATA_STATUS_TIMEOUT);
        EXPECT_EQ(wData.GetResolution(), 0.5);
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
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
        return {apName, aType, aReader, arText, false, true, aBytes, arDebug, std::string()};
    }
    sConversion Fails(const char* apName, eLocalIoType aType, eReader aReader, const std::string& arText,
                      const std::string& arFailed)
    {
        return {apName, aType, aReader, arText, false, false, Bytes(), std::string(), arFailed};
    }
    sConversion Flag(const char* apName, eLocalIoType aType, bool aFlag, Bytes aBytes, const std::string& arDebug)
    {
        return {apName, aType, READ_FLAG, std::string(), aFlag, true, aBytes, arDebug, std::string()};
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
            // Temperature: x 100, no debug message.
            Converts("Temperature23_45", INTERNAL, READ_FLOAT, "23.45", {0x29, 0x09, 0x00, 0x00}, std::string()),
            // 2.675f = 2.67499995 -> 267.499995 -> 267 (0x010B)
            Converts("Temperature2_675", PT100, READ_FLOAT, "2.675", {0x0B, 0x01, 0x00, 0x00}, std::string()),
            // 0.005f = 0.00499999989 -> 0.499999989 -> 0
            Converts("Temperature0_005", INTERNAL, READ_FLOAT, "0.005", {0x00, 0x00, 0x00, 0x00}, std::string()),
            Fails("TemperatureEmpty", PT100, READ_FLOAT, "", TemperaturFailed(""))),
        [](const ::testing::TestParamInfo<sConversion>& arInfo) { return std::string(arInfo.param.mpName); });
}
