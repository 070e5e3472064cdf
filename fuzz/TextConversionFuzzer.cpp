// Fuzzes the device-text conversion: structurally valid UTF-8 comes back unchanged, anything else
// comes back as strict UTF-8 holding exactly the Windows-1252 characters of the input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExtensionModule/Access/StringConverter.h"

namespace
{
    // Windows-1252 at 0x80..0x9F as published; 0 where the code page defines nothing.
    const std::uint32_t gcCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

    // Never returns, because std::abort ends the process and the fuzzer records that as a crash.
    // Code after a call may therefore rely on the failed condition being false. The input is
    // printed as hex, since it may hold bytes that no terminal can show.
    void Fail(const char* apWhat, const std::string& arInput)
    {
        std::fprintf(stderr, "text conversion: %s; input bytes:", apWhat);
        // Going through unsigned char keeps bytes from 0x80 up positive. Where plain char is
        // signed, 0x80 would otherwise print as FFFFFF80.
        for (unsigned char wByte : arInput)
        {
            std::fprintf(stderr, " %02X", wByte);
        }
        std::fprintf(stderr, "\n");
        std::abort();
    }

    // The converter's structural test, written from its rules: a lead byte announces its sequence
    // length, the continuation bytes must follow within the text; overlong forms and surrogates pass.
    bool IsStructurallyUtf8(const std::string& arText)
    {
        std::size_t wIndex = 0;
        while (wIndex < arText.size())
        {
            const unsigned char wLead = static_cast<unsigned char>(arText[wIndex]);
            std::size_t wFollowers;
            if (wLead < 0x80)
            {
                wFollowers = 0;
            }
            else if (wLead >= 0xC0 && wLead <= 0xDF)
            {
                wFollowers = 1;
            }
            else if (wLead >= 0xE0 && wLead <= 0xEF)
            {
                wFollowers = 2;
            }
            else if (wLead >= 0xF0 && wLead <= 0xF7)
            {
                wFollowers = 3;
            }
            else
            {
                // A lead of 0x80 to 0xBF is a continuation byte with nothing before it, and 0xF8
                // to 0xFF announce no length. One such byte makes the whole text non-UTF-8.
                return false;
            }
            // Counts the bytes left after the lead. The subtraction cannot wrap because wIndex is
            // below the size here. For E2 82 one byte is left and two are needed, so the text is
            // refused before the loop reads past its end.
            if (arText.size() - wIndex - 1 < wFollowers)
            {
                return false;
            }
            for (std::size_t wNext = 1; wNext <= wFollowers; ++wNext)
            {
                if ((static_cast<unsigned char>(arText[wIndex + wNext]) & 0xC0) != 0x80)
                {
                    return false;
                }
            }
            wIndex += wFollowers + 1;
        }
        return true;
    }

    // Strict UTF-8 (shortest form, no surrogates, at most U+10FFFF) decoded to code points; false when not.
    bool DecodeStrictUtf8(const std::string& arText, std::vector<std::uint32_t>& arCodePoints)
    {
        std::size_t wIndex = 0;
        while (wIndex < arText.size())
        {
            const unsigned char wLead = static_cast<unsigned char>(arText[wIndex]);
            std::size_t wLength;
            std::uint32_t wCodePoint;
            std::uint32_t wMinimum;
            if (wLead < 0x80)
            {
                wLength = 1;
                wCodePoint = wLead;
                // wMinimum is the smallest code point that needs this length. C0 80 decodes to 0,
                // which is below 0x80, and is refused as overlong.
                wMinimum = 0;
            }
            else if ((wLead & 0xE0) == 0xC0)
            {
                wLength = 2;
                wCodePoint = wLead & 0x1F;
                wMinimum = 0x80;
            }
            else if ((wLead & 0xF0) == 0xE0)
            {
                wLength = 3;
                wCodePoint = wLead & 0x0F;
                wMinimum = 0x800;
            }
            else if ((wLead & 0xF8) == 0xF0)
            {
                wLength = 4;
                wCodePoint = wLead & 0x07;
                wMinimum = 0x10000;
            }
            else
            {
                return false;
            }
            if (wIndex + wLength > arText.size())
            {
                return false;
            }
            for (std::size_t wNext = 1; wNext < wLength; ++wNext)
            {
                const unsigned char wByte = static_cast<unsigned char>(arText[wIndex + wNext]);
                if ((wByte & 0xC0) != 0x80)
                {
                    return false;
                }
                // Each continuation byte adds six bits at the low end. E2 82 AC goes from 0x2 to
                // 0x82 to 0x20AC, the euro sign.
                wCodePoint = (wCodePoint << 6) | (wByte & 0x3F);
            }
            if (wCodePoint < wMinimum || wCodePoint > 0x10FFFF || (wCodePoint >= 0xD800 && wCodePoint <= 0xDFFF))
            {
                return false;
            }
            // Code points found before a bad sequence stay in the vector when the function later
            // returns false, so its content counts only after true.
            arCodePoints.push_back(wCodePoint);
            wIndex += wLength;
        }
        return true;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* apData, std::size_t aSize)
{
    const std::string wInput(reinterpret_cast<const char*>(apData), aSize);
    const std::string wOutput = ExtensionModule::StringConverter::ConvertToUtf8(wInput);

    // The looser structural test picks the expectation, not the strict decoder. C0 80 must
    // therefore come back as it went in, although DecodeStrictUtf8 would refuse it. Empty input
    // also takes this branch and must give empty output.
    if (IsStructurallyUtf8(wInput))
    {
        if (wOutput != wInput)
        {
            Fail("valid UTF-8 did not come back unchanged", wInput);
        }
        return 0;
    }

    std::vector<std::uint32_t> wCodePoints;
    if (!DecodeStrictUtf8(wOutput, wCodePoints))
    {
        Fail("converted text is not valid UTF-8", wInput);
    }
    std::vector<std::uint32_t> wExpected;
    for (unsigned char wByte : wInput)
    {
        if (wByte >= 0x80 && wByte <= 0x9F)
        {
            // A byte the code page leaves undefined is expected to vanish, without a replacement
            // character. Input 41 81 80 must give exactly U+0041 and U+20AC.
            if (gcCp1252High[wByte - 0x80] != 0)
            {
                wExpected.push_back(gcCp1252High[wByte - 0x80]);
            }
        }
        else
        {
            wExpected.push_back(wByte); // ASCII and Latin-1 share their code points with Windows-1252
        }
    }
    // Comparing whole vectors checks order and count too, so a lost, doubled or swapped character
    // fails as well as a wrong one.
    if (wCodePoints != wExpected)
    {
        Fail("converted text does not hold the Windows-1252 characters of the input", wInput);
    }
    return 0;
}
