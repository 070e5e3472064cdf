// Brings device texts to UTF-8, taking non-UTF-8 bytes as Windows-1252.
#pragma once

#include <cstdint>
#include <string>

namespace ExtensionModule
{
    class StringConverter
    {
    public:
        // Return value: aValue unchanged when it is structurally UTF-8, else its Windows-1252 conversion.
        static std::string ConvertToUtf8(std::string aValue);
        static std::string ConvertCP1252ToUtf8(std::string aValue);

    private:
        // UTF-8 of the characters that Windows-1252 puts at 0x80..0x9F, zero-padded; undefined positions are all zero.
        static const std::uint8_t mSpecialCP1252[32][3];
    };
} // namespace ExtensionModule
