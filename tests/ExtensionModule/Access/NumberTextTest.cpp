// Number texts: the forms the parameters are written in, and what reading them back accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ExtensionModule/Access/NumberText.h"

namespace
{
    using namespace ExtensionModule;

    // Checks that numbers become plain text and that texts are read back completely or refused.
    // Integers are written in plain decimal and reals with six digits after the point, including
    // the infinities and the not-a-number value. The reading tests give the output variable a
    // known value before a text that must be refused, and expect to find that value afterwards.
    // The tests share no state, so their order does not matter.
    TEST(NumberTextTest, WritesPlainDecimalAndSixDigitFixed)
    {
        EXPECT_EQ("0", NumberText::Decimal(0));
        // The casts keep the argument a 16-bit type, so its own width and sign are exercised
        // rather than those of int.
        EXPECT_EQ("65535", NumberText::Decimal(static_cast<std::uint16_t>(65535)));
        EXPECT_EQ("-32768", NumberText::Decimal(static_cast<std::int16_t>(-32768)));
        EXPECT_EQ("1", NumberText::Decimal(true));
        EXPECT_EQ("-9223372036854775808", NumberText::Decimal(std::numeric_limits<std::int64_t>::min()));
        EXPECT_EQ("18446744073709551615", NumberText::Decimal(std::numeric_limits<std::uint64_t>::max()));
        EXPECT_EQ("65535.000000", NumberText::Fixed(65535.0));
        EXPECT_EQ("-1.000000", NumberText::Fixed(-1.0));
        EXPECT_EQ("-0.000000", NumberText::Fixed(-0.0));
        // The value lies just above half of the last digit written, so it rounds up to 0.000001
        // instead of ending as zero.
        EXPECT_EQ("0.000001", NumberText::Fixed(0.0000005000001));
        EXPECT_EQ("inf", NumberText::Fixed(std::numeric_limits<double>::infinity()));
        EXPECT_EQ("-inf", NumberText::Fixed(-std::numeric_limits<double>::infinity()));
        EXPECT_EQ("nan", NumberText::Fixed(std::numeric_limits<double>::quiet_NaN()));
        // 309 digits, the point and six more.
        EXPECT_EQ(316u, NumberText::Fixed(std::numeric_limits<double>::max()).size());
    }

    struct sIntegerCase
    {
        const char* mText;
        bool mAccepted;
        std::int64_t mValue;
    };

    // As strtoll in base 10 takes them: white space and one sign before the digits, nothing after.
    TEST(NumberTextTest, ReadsIntegersAsTheWholeText)
    {
        // The row with 9223372036854775808 is one above the 64-bit maximum: overflow is refused,
        // not clamped to the limit.
        const sIntegerCase wCases[] = {{"12", true, 12},
                                       {" \t12", true, 12},
                                       {"+7", true, 7},
                                       {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
                                       {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
                                       {"9223372036854775808", false, 0},
                                       {"", false, 0},
                                       {"-", false, 0},
                                       {"+-1", false, 0},
                                       {"12 ", false, 0},
                                       {"1.5", false, 0},
                                       {"0x10", false, 0}};
        for (const sIntegerCase& wCase : wCases)
        {
            // No row expects 99, so finding it after a refusal proves that the output was not
            // written.
            std::int64_t wValue = 99;
            EXPECT_EQ(wCase.mAccepted, NumberText::ParseInteger(wCase.mText, wValue)) << '"' << wCase.mText << '"';
            EXPECT_EQ(wCase.mAccepted ? wCase.mValue : 99, wValue) << '"' << wCase.mText << '"';
        }
    }

    TEST(NumberTextTest, ReadsBackWhatFixedWrites)
    {
        // Six decimals hold each of these values exactly, for example -123456.25 as
        // -123456.250000, so the comparison needs no tolerance.
        for (double wValue : {0.0, -1.0, 65535.0, 4294967295.0, 1.5, -123456.25, 1e300})
        {
            double wRead = 0.0;
            ASSERT_TRUE(NumberText::ParseReal(NumberText::Fixed(wValue), wRead)) << wValue;
            EXPECT_EQ(wValue, wRead);
        }
        double wRead = 0.0;
        ASSERT_TRUE(NumberText::ParseReal("-inf", wRead));
        // isinf is true for both signs, so the sign is checked separately.
        EXPECT_TRUE(std::isinf(wRead) && wRead < 0);
        ASSERT_TRUE(NumberText::ParseReal("nan", wRead));
        // A not-a-number value compares unequal even to itself, which rules out an equality check
        // here.
        EXPECT_TRUE(std::isnan(wRead));
        ASSERT_TRUE(NumberText::ParseReal(" +2.5e1", wRead));
        EXPECT_EQ(25.0, wRead);
        // Set once for the whole loop: a refused text that wrote anything would also fail the rows
        // after it.
        wRead = 3.0;
        for (const char* wpText : {"", "65535,000000", "1.0x", "--1", "1e999"})
        {
            EXPECT_FALSE(NumberText::ParseReal(wpText, wRead)) << '"' << wpText << '"';
            EXPECT_EQ(3.0, wRead);
        }
    }
} // namespace
