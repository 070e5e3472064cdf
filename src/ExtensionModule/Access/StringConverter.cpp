// Brings device texts to UTF-8, taking non-UTF-8 bytes as Windows-1252.
#include "ExtensionModule/Access/StringConverter.h"

namespace ExtensionModule
{
    const std::uint8_t StringConverter::mSpecialCP1252[32][3] = {
        {0xE2, 0x82, 0xAC}, // 0x80 U+20AC
        {0x00, 0x00, 0x00}, // 0x81 undefined
        {0xE2, 0x80, 0x9A}, // 0x82 U+201A
        {0xC6, 0x92, 0x00}, // 0x83 U+0192
        {0xE2, 0x80, 0x9E}, // 0x84 U+201E
        {0xE2, 0x80, 0xA6}, // 0x85 U+2026
        {0xE2, 0x80, 0xA0}, // 0x86 U+2020
        {0xE2, 0x80, 0xA1}, // 0x87 U+2021
        {0xCB, 0x86, 0x00}, // 0x88 U+02C6
        {0xE2, 0x80, 0xB0}, // 0x89 U+2030
        {0xC5, 0xA0, 0x00}, // 0x8A U+0160
        {0xE2, 0x80, 0xB9}, // 0x8B U+2039
        {0xC5, 0x92, 0x00}, // 0x8C U+0152
        {0x00, 0x00, 0x00}, // 0x8D undefined
        {0xC5, 0xBD, 0x00}, // 0x8E U+017D
        {0x00, 0x00, 0x00}, // 0x8F undefined
        {0x00, 0x00, 0x00}, // 0x90 undefined
        {0xE2, 0x80, 0x98}, // 0x91 U+2018
        {0xE2, 0x80, 0x99}, // 0x92 U+2019
        {0xE2, 0x80, 0x9C}, // 0x93 U+201C
        {0xE2, 0x80, 0x9D}, // 0x94 U+201D
        {0xE2, 0x80, 0xA2}, // 0x95 U+2022
        {0xE2, 0x80, 0x93}, // 0x96 U+2013
        {0xE2, 0x80, 0x94}, // 0x97 U+2014
        {0xCB, 0x9C, 0x00}, // 0x98 U+02DC
        {0xE2, 0x84, 0xA2}, // 0x99 U+2122
        {0xC5, 0xA1, 0x00}, // 0x9A U+0161
        {0xE2, 0x80, 0xBA}, // 0x9B U+203A
        {0xC5, 0x93, 0x00}, // 0x9C U+0153
        {0x00, 0x00, 0x00}, // 0x9D undefined
        {0xC5, 0xBE, 0x00}, // 0x9E U+017E
        {0xC5, 0xB8, 0x00}, // 0x9F U+0178
    };

    namespace
    {
        bool IsContinuation(unsigned char aByte)
        {
            return (aByte & 0xC0) == 0x80;
        }

        // Structure only: over-long forms, surrogates and F5..F7 leads pass.
        bool IsUtf8(const std::string& arValue)
        {
            const std::size_t wSize = arValue.size();
            std::size_t wPos = 0;
            while (wPos < wSize)
            {
                const unsigned char wByte = static_cast<unsigned char>(arValue[wPos]);
                std::size_t wFollowers;
                if (wByte < 0x80)
                {
                    wFollowers = 0;
                }
                else if ((wByte & 0xE0) == 0xC0)
                {
                    wFollowers = 1;
                }
                else if ((wByte & 0xF0) == 0xE0)
                {
                    wFollowers = 2;
                }
                else if ((wByte & 0xF8) == 0xF0)
                {
                    wFollowers = 3;
                }
                else
                {
                    return false;
                }
                if (wSize - wPos - 1 < wFollowers)
                {
                    return false;
                }
                for (std::size_t wIndex = 1; wIndex <= wFollowers; ++wIndex)
                {
                    if (!IsContinuation(static_cast<unsigned char>(arValue[wPos + wIndex])))
                    {
                        return false;
                    }
                }
                wPos += wFollowers + 1;
            }
            return true;
        }
    } // namespace

    std::string StringConverter::ConvertToUtf8(std::string aValue)
    {
        if (IsUtf8(aValue))
        {
            return aValue;
        }
        return ConvertCP1252ToUtf8(aValue);
    }

    std::string StringConverter::ConvertCP1252ToUtf8(std::string aValue)
    {
        std::string wResult;
        wResult.reserve(aValue.size() * 2);
        for (char wChar : aValue)
        {
            const unsigned char wByte = static_cast<unsigned char>(wChar);
            if (wByte < 0x80)
            {
                wResult.push_back(wChar);
            }
            else if (wByte < 0xA0)
            {
                for (std::uint8_t wOut : mSpecialCP1252[wByte - 0x80])
                {
                    if (wOut != 0)
                    {
                        wResult.push_back(static_cast<char>(wOut));
                    }
                }
            }
            else
            {
                wResult.push_back(static_cast<char>(0xC0 | (wByte >> 6)));
                wResult.push_back(static_cast<char>(0x80 | (wByte & 0x3F)));
            }
        }
        return wResult;
    }
} // namespace ExtensionModule
