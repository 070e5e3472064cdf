// The stand-in's unit conversion table and value records.
#include <gtest/gtest.h>

#include "CoreModule/RawData.h"
#include "ExtensionModule/FieldbusSettings.h"
#include "StandInObjects.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

using SystemReferentialModule::SystemUnitManagement;

namespace
{
    // Units of the table: 111 degree Celsius, 112 degree Fahrenheit, 113 kelvin,
    // 200 watt hour, 201 kilowatt hour, 202 megawatt hour, 300 cubic metre, 301 litre.
    struct sConversion
    {
        // Stays 0 and unread in the ConvertFromSystemUnit rows, since that function takes only a
        // target unit.
        int mFrom;
        int mTo;
        double mValue;
        double mExpected;
    };

    TEST(StandInUnits, ConvertUnit)
    {
        // The second row pair splits one chain: 212 Fahrenheit gives (212 - 32) / 1.8 = 100, and
        // 100 + 273.15 = 373.15 kelvin. The last rows fix the fallback: where no conversion
        // applies, the value comes back unchanged, so a caller cannot tell this from a real
        // result.
        const sConversion wCases[] = {
            {111, 112, 100.0, 212.0},                                                      // 100 * 1.8 + 32
            {112, 111, 32.0, 0.0},    {111, 113, -273.15, 0.0}, {112, 113, 212.0, 373.15}, // via 100 degrees Celsius
            {201, 200, 1.5, 1500.0},  {200, 201, 1500.0, 1.5},  {202, 201, 2.0, 2000.0},
            {301, 300, 250.0, 0.25},  {111, 111, 42.0, 42.0}, // same unit
            {1, 1, 7.0, 7.0},                                 // no unit
            {111, 200, 5.0, 5.0},                             // temperature to energy: no conversion
            {999, 111, 5.0, 5.0},                             // unknown unit: no conversion
            {111, 999, 5.0, 5.0},
        };
        for (const sConversion& wCase : wCases)
        {
            // The factors 1.8 and 273.15 have no exact binary form, so results are compared within
            // 1e-9. The streamed pair names the failing row.
            EXPECT_NEAR(SystemUnitManagement::ConvertUnit(wCase.mFrom, wCase.mTo, wCase.mValue), wCase.mExpected, 1e-9)
                << wCase.mFrom << " -> " << wCase.mTo;
        }
    }

    TEST(StandInUnits, ConvertFromSystemUnit)
    {
        // The rows fix the system units as degree Celsius and watt hour: 21.5 to unit 111 stays
        // 21.5, while 1000 to unit 201 becomes 1.0.
        const sConversion wCases[] = {
            {0, 112, 100.0, 212.0}, {0, 113, 0.0, 273.15}, {0, 111, 21.5, 21.5},
            {0, 201, 1000.0, 1.0},  {0, 1, 5.0, 5.0}, // no unit
            {0, 999, 5.0, 5.0},                       // unknown unit
        };
        for (const sConversion& wCase : wCases)
        {
            EXPECT_NEAR(SystemUnitManagement::ConvertFromSystemUnit(wCase.mTo, wCase.mValue), wCase.mExpected, 1e-9) << wCase.mTo;
        }
    }

    TEST(StandInRawData, ValuesAreStampedAndBytesReplaced)
    {
        CoreModule::RawData wData;
        // Must be read before the first SetValue, which sets the time stamp.
        EXPECT_EQ(wData.GetTimeStamp(), 0);
        wData.SetRawBytes({1, 2, 3});
        // Shorter than the first call on purpose: bytes left over from {1, 2, 3} would make the
        // comparison with {4} fail.
        wData.SetRawBytes({4});
        EXPECT_EQ(wData.GetRawBytes(), CoreModule::RawData::UndecodedRawDataType{4});
        wData.SetValue(2.5);
        EXPECT_DOUBLE_EQ(wData.GetValue(), 2.5);
        EXPECT_GT(wData.GetTimeStamp(), 0);
        wData.SetValue(std::string("text"));
        EXPECT_EQ(wData.GetStringValue(), "text");

        const ExtensionModule::FieldbusSettings wSettings(3, "LOCALIO");
        EXPECT_EQ(wSettings.GetName(), "LOCALIO");
        EXPECT_EQ(StandIn::IdOf(wSettings), 3);
    }
} // namespace
