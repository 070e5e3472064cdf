// Text conversion: the UTF-8 structure test, Windows-1252 conversion, and the upper half checked against iconv.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>

#include "ExtensionModule/Access/StringConverter.h"

using ExtensionModule::StringConverter;

namespace
{
    // Checks the conversion of text to UTF-8 in two ways: against a table of hand-written byte
    // sequences, and against glibc's iconv for the bytes 0x80 to 0xFF. ConvertToUtf8 keeps a text
    // whose bytes have the structure of UTF-8 and otherwise converts the whole of it from
    // Windows-1252, while ConvertCP1252ToUtf8 converts without that test. The table covers both
    // outcomes of the decision, and the iconv test covers the character mapping itself.
    struct sCase
    {
        const char* mName;
        std::string mInput;
        std::string mExpected;
    };

    std::ostream& operator<<(std::ostream& arStream, const sCase& arCase)
    {
        return arStream << arCase.mName;
    }

    // Bytes of a text as a literal would not show them (embedded zeros, high bytes).
    std::string B(std::initializer_list<unsigned char> aBytes)
    {
        return std::string(aBytes.begin(), aBytes.end());
    }

    // The decision is made for the text as a whole. In StrayByteConvertsValidSequenceToo the pair
    // C3 A9 would be kept on its own, but the final E9 has no continuation bytes, so all three are
    // converted one by one: C3 gives C3 83, A9 gives C2 A9 and E9 gives C3 A9.
    const sCase gscToUtf8Cases[] = {
        {"Empty", "", ""},
        {"AsciiOnly", "Pump 3 ~ OK", "Pump 3 ~ OK"},
        {"Utf8TwoByteKept", B({0xC3, 0xA9}), B({0xC3, 0xA9})},
        {"Utf8ThreeByteKept", B({0x41, 0xE2, 0x82, 0xAC, 0x42}), B({0x41, 0xE2, 0x82, 0xAC, 0x42})},
        {"Utf8FourByteKept", B({0xF0, 0x9F, 0x98, 0x80}), B({0xF0, 0x9F, 0x98, 0x80})},
        // Structure only: over-long forms, encoded surrogates and F5..F7 leads pass.
        {"OverlongPasses", B({0xC0, 0x80}), B({0xC0, 0x80})},
        {"SurrogatePasses", B({0xED, 0xA0, 0x80}), B({0xED, 0xA0, 0x80})},
        {"LeadF7Passes", B({0xF7, 0xBF, 0xBF, 0xBF}), B({0xF7, 0xBF, 0xBF, 0xBF})},
        {"Cp1252EAcute", B({0xE9}), B({0xC3, 0xA9})},
        {"Cp1252Euro", B({0x80}), B({0xE2, 0x82, 0xAC})},
        {"Cp1252TwoByteRowHasNoTrailingZero", B({0x83}), B({0xC6, 0x92})},
        {"UndefinedPositionDisappears", B({0x41, 0x81, 0x42}), B({0x41, 0x42})},
        {"LoneTrailingLeadConvertsWholeText", B({0x41, 0xC3}), B({0x41, 0xC3, 0x83})},
        {"StrayByteConvertsValidSequenceToo", B({0xC3, 0xA9, 0xE9}), B({0xC3, 0x83, 0xC2, 0xA9, 0xC3, 0xA9})},
        {"CutThreeByteSequence", B({0xE2, 0x82}), B({0xC3, 0xA2, 0xE2, 0x80, 0x9A})},
        {"CutFourByteSequence", B({0xF0, 0x9F, 0x98}), B({0xC3, 0xB0, 0xC5, 0xB8, 0xCB, 0x9C})},
        {"LeadingContinuationByte", B({0xA9, 0x41}), B({0xC2, 0xA9, 0x41})},
        {"LeadFollowedByNonContinuation", B({0xC3, 0x41}), B({0xC3, 0x83, 0x41})},
        {"F8IsNeverALead", B({0xF8, 0x88, 0x80, 0x80, 0x80}),
         B({0xC3, 0xB8, 0xCB, 0x86, 0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC})},
        {"FFByte", B({0xFF}), B({0xC3, 0xBF})},
        {"OnlyUndefinedPositionsGiveEmptyText", B({0x81, 0x8D, 0x8F, 0x90, 0x9D}), ""},
    };

    class StringConverterToUtf8 : public ::testing::TestWithParam<sCase>
    {
    };

    TEST_P(StringConverterToUtf8, Converts)
    {
        EXPECT_EQ(StringConverter::ConvertToUtf8(GetParam().mInput), GetParam().mExpected);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, StringConverterToUtf8, ::testing::ValuesIn(gscToUtf8Cases),
                             [](const ::testing::TestParamInfo<sCase>& arInfo) { return std::string(arInfo.param.mName); });

    TEST(StringConverter, Cp1252ConversionTakesEvenValidUtf8ByteByByte)
    {
        // The same two bytes are kept by ConvertToUtf8 in the table above; here they count as two
        // characters, so text that is already UTF-8 gets encoded twice.
        EXPECT_EQ(StringConverter::ConvertCP1252ToUtf8(B({0xC3, 0xA9})), B({0xC3, 0x83, 0xC2, 0xA9}));
        EXPECT_EQ(StringConverter::ConvertCP1252ToUtf8("plain"), "plain");
        EXPECT_EQ(StringConverter::ConvertCP1252ToUtf8(""), "");
    }

    // One byte through glibc's converter. Return value: false when iconv has no character for it.
    bool IconvCp1252(iconv_t aConverter, unsigned char aByte, std::string& arResult)
    {
        char wIn[1] = {static_cast<char>(aByte)};
        // Eight bytes leave ample room, as one character takes at most four in UTF-8.
        char wOut[8] = {};
        // iconv moves these pointers and lowers the counts as it works, so it gets copies and the
        // arrays keep their start.
        char* wpIn = wIn;
        char* wpOut = wOut;
        std::size_t wInLeft = sizeof(wIn);
        std::size_t wOutLeft = sizeof(wOut);
        iconv(aConverter, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        if (iconv(aConverter, &wpIn, &wInLeft, &wpOut, &wOutLeft) == static_cast<std::size_t>(-1))
        {
            // EILSEQ means that the byte has no valid meaning in the source encoding. Another
            // error, such as a full output buffer, would be a mistake in the call and fails the
            // test.
            EXPECT_EQ(errno, EILSEQ) << "byte " << static_cast<int>(aByte);
            return false;
        }
        // wpOut now points just behind the last byte written, so the range is exactly the
        // converted character.
        arResult.assign(wOut, wpOut);
        return true;
    }

    TEST(StringConverter, UpperHalfMatchesGlibcIconv)
    {
        // The target encoding comes first, the source second.
        iconv_t wConverter = iconv_open("UTF-8", "CP1252");
        ASSERT_NE(wConverter, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP1252 converter (gconv modules missing)";
        const std::set<int> wUndefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
        std::string wAllInput;
        std::string wAllExpected;
        // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop
        // would not end.
        for (int wByte = 0x80; wByte <= 0xFF; ++wByte)
        {
            SCOPED_TRACE("byte " + std::to_string(wByte));
            const std::string wInput(1, static_cast<char>(wByte));
            std::string wExpected;
            const bool wDefined = IconvCp1252(wConverter, static_cast<unsigned char>(wByte), wExpected);
            // Where Windows-1252 has no character we produce nothing, whatever a converter does there.
            if (wUndefined.count(wByte) != 0)
            {
                // Drops whatever iconv may have delivered for these five bytes, so the expectation
                // does not depend on how it treats them.
                wExpected.clear();
            }
            else
            {
                EXPECT_TRUE(wDefined);
            }
            EXPECT_EQ(StringConverter::ConvertCP1252ToUtf8(wInput), wExpected);
            // A lone byte of the upper half is never UTF-8, so the test sends it to the conversion too.
            EXPECT_EQ(StringConverter::ConvertToUtf8(wInput), wExpected);
            wAllInput += wInput;
            wAllExpected += wExpected;
        }
        iconv_close(wConverter);
        // The joined text begins with 0x80, a continuation byte without a lead, so it cannot pass
        // as UTF-8 although some neighbours in it might look like a sequence. The result must be
        // the single results in order, with the undefined bytes left out.
        EXPECT_EQ(StringConverter::ConvertToUtf8(wAllInput), wAllExpected);
    }
} // namespace
