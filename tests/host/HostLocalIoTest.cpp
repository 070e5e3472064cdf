// The four local-I/O products run by the host with scripted readings, from the configuration
// and from standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "HostRun.h"

namespace
{
    using TestHost::Example;
    using TestHost::RunHost;

    // One value the program has to print for a scripted reading. Readings that deliver nothing
    // have no entry, so the number is stored rather than taken from the position: the pulse
    // counter's fourth entry is reading 5.
    struct sExpectedReading
    {
        const char* mReading; // reading number
        const char* mStatus;
        double mValue;
    };

    struct sLocalIoCase
    {
        const char* mName;
        const char* mExample;
        const char* mProduct;
        const char* mUnit;
        // Counts the readings taken in, including those that give no value, so it can exceed
        // mValues.size(): the pulse counter takes 5 and delivers 4.
        int mReadings;
        std::vector<sExpectedReading> mValues;
    };

    // A count below the one before is still decoded on its own: pulse readings 2 and 3 give 90 + 5
    // = 95 and then 90 + 4.5 = 94.5. A reading outside the bounds differs from one that is no
    // number: it is delivered, as NOT_AVAILABLE with value 0.
    const sLocalIoCase gscCases[] = {
        // Start 100 less offset 10 = 90; each count adds count x 0.5. Reading 4 is no number: no value.
        {"PulseCounter",
         "pulse-counter.json",
         "PULSECOUNTER",
         "none",
         5,
         {{"1", "VALID", 90 + 5 * 0.5},
          {"2", "VALID", 90 + 10 * 0.5},
          {"3", "VALID", 90 + 9 * 0.5},
          {"5", "VALID", 90 + 13 * 0.5}}},
        // Thousandths: 12.3456 -> 12346 x 0.001; 3.8995 read in single precision is 3899 (below 3900);
        // 20.1 -> 20100, the upper bound; 25 -> 25000, above it.
        {"AnalogInput",
         "analog-input.json",
         "ANALOGINPUT",
         "none",
         4,
         {{"1", "VALID", 12346 * 0.001},
          {"2", "NOT_AVAILABLE", 0.0},
          {"3", "VALID", 20100 * 0.001},
          {"4", "NOT_AVAILABLE", 0.0}}},
        // Hundredths: 23.45 -> 2345, -12.5 -> -1250, 2.675 in single precision -> 267.
        {"TemperatureSensor",
         "temperature-sensor.json",
         "TEMPERATURESENSOR",
         "degC",
         3,
         {{"1", "VALID", 2345 * 0.01}, {"2", "VALID", -1250 * 0.01}, {"3", "VALID", 267 * 0.01}}},
        {"BinaryInput",
         "binary-input.json",
         "BINARYINPUT",
         "none",
         3,
         {{"1", "VALID", 1.0}, {"2", "VALID", 0.0}, {"3", "VALID", 1.0}}},
    };

    class HostLocalIoTest : public ::testing::TestWithParam<sLocalIoCase>
    {
    };

    TEST_P(HostLocalIoTest, ScriptedReadingsReachTheBackendAsTheProductDecodesThem)
    {
        const auto& wCase = GetParam();
        const auto wRun = RunHost({Example(wCase.mExample)});
        ASSERT_EQ(wRun.mExitCode, 0) << wRun.mErr;
        EXPECT_EQ(wRun.mErr, "");
        const auto wValues = wRun.Values();
        // Stops the test on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(wValues.size(), wCase.mValues.size()) << wRun.mOut;
        for (size_t wIndex = 0; wIndex < wValues.size(); ++wIndex)
        {
            const auto& wValue = wValues[wIndex];
            const auto& wExpected = wCase.mValues[wIndex];
            EXPECT_EQ(wValue.at("reading"), wExpected.mReading);
            EXPECT_EQ(wValue.at("product"), wCase.mProduct);
            EXPECT_EQ(wValue.at("kind"), "service");
            EXPECT_EQ(wValue.at("channel"), "0");
            EXPECT_EQ(wValue.at("id"), "1");
            EXPECT_EQ(wValue.at("status"), wExpected.mStatus) << "reading " << wExpected.mReading;
            // The value has been through decimal text, and products such as 12346 * 0.001 are not
            // exact in binary, hence a tolerance instead of equality.
            EXPECT_NEAR(std::stod(wValue.at("value")), wExpected.mValue, 1e-9) << "reading " << wExpected.mReading;
            EXPECT_EQ(wValue.at("unit"), wCase.mUnit);
        }
        // For the pulse counter this is "summary readings=5 values=4".
        EXPECT_EQ(wRun.Summary(),
                  "summary readings=" + std::to_string(wCase.mReadings) + " values=" + std::to_string(wCase.mValues.size()));
    }

    INSTANTIATE_TEST_SUITE_P(FourProducts, HostLocalIoTest, ::testing::ValuesIn(gscCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });

    TEST(HostLocalIoInputTest, ReadingsFromStandardInputOneALine)
    {
        const std::string wPath = TestHost::TempPath("binary-input-stdin.json");
        {
            std::ifstream wExample(Example("binary-input.json"));
            std::string wText((std::istreambuf_iterator<char>(wExample)), std::istreambuf_iterator<char>());
            const size_t wAt = wText.find("\"readings\"");
            ASSERT_NE(wAt, std::string::npos);
            // Everything from the key to the end of the file is replaced and the object closed
            // with one brace, so "readings" has to be the last member of the example's outermost
            // object.
            wText = wText.substr(0, wAt) + "\"readings\": \"stdin\"\n}\n";
            // The plug-ins are found by name in the build's plug-in directory.
            std::ofstream(wPath) << wText;
        }
        // The line starting with # and the blank line give no reading. The other three do, with
        // true and 1 both read as 1, so three values are expected from five lines.
        const auto wRun = RunHost({wPath}, "# door\nSTATUS1 true\n\n3 0\n3 1\n");
        ASSERT_EQ(wRun.mExitCode, 0) << wRun.mErr;
        const auto wValues = wRun.Values();
        ASSERT_EQ(wValues.size(), 3U) << wRun.mOut;
        EXPECT_EQ(wValues[0].at("value"), "1");
        EXPECT_EQ(wValues[1].at("value"), "0");
        EXPECT_EQ(wValues[2].at("value"), "1");

        // The first line is delivered before the second is found bad: the run ends with exit code
        // 2, yet its one value is already in the output.
        const auto wBad = RunHost({wPath}, "3 true\n3 maybe\n");
        EXPECT_EQ(wBad.mExitCode, 2);
        EXPECT_EQ(wBad.mErr, "ovel-host: error: standard input line 2: 'maybe' is not a status reading (true, false, 1 or 0)\n");
        EXPECT_EQ(wBad.Values().size(), 1U);
        std::remove(wPath.c_str());
    }
} // namespace
