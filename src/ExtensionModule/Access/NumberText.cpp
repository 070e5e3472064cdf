// Locale-independent decimal texts (std::to_chars and std::from_chars never consult the locale).
#include "ExtensionModule/Access/NumberText.h"

#include <charconv>
#include <system_error>

namespace ExtensionModule
{
    namespace NumberText
    {
        namespace
        {
            // Skips the white space and the sign that strtol and strtod accept before a number;
            // from_chars takes a minus sign itself but no plus sign.
            const char* NumberStart(const std::string& arText, bool& arNegative)
            {
                const char* wpAt = arText.data();
                const char* const wpEnd = wpAt + arText.size();
                while (wpAt != wpEnd && (*wpAt == ' ' || (*wpAt >= '\t' && *wpAt <= '\r')))
                {
                    ++wpAt;
                }
                arNegative = false;
                if (wpAt != wpEnd && (*wpAt == '+' || *wpAt == '-'))
                {
                    arNegative = *wpAt == '-';
                    ++wpAt;
                }
                return wpAt;
            }
        } // namespace

        std::string Decimal(std::int64_t aValue)
        {
            char wBuffer[24];
            const std::to_chars_result wResult = std::to_chars(wBuffer, wBuffer + sizeof wBuffer, aValue);
            return std::string(wBuffer, wResult.ptr);
        }

        std::string Decimal(std::uint64_t aValue)
        {
            char wBuffer[24];
            const std::to_chars_result wResult = std::to_chars(wBuffer, wBuffer + sizeof wBuffer, aValue);
            return std::string(wBuffer, wResult.ptr);
        }

        std::string Fixed(double aValue)
        {
            // The largest double has 309 digits before the point.
            char wBuffer[320];
            const std::to_chars_result wResult =
                std::to_chars(wBuffer, wBuffer + sizeof wBuffer, aValue, std::chars_format::fixed, 6);
            return std::string(wBuffer, wResult.ptr);
        }

        bool ParseInteger(const std::string& arText, std::int64_t& arValue)
        {
            bool wNegative = false;
            const char* const wpStart = NumberStart(arText, wNegative);
            const char* const wpEnd = arText.data() + arText.size();
            if (wpStart == wpEnd || *wpStart == '-' || *wpStart == '+')
            {
                return false;
            }
            // Read without the sign, so that the most negative value is in range too.
            std::uint64_t wMagnitude = 0;
            const std::from_chars_result wResult = std::from_chars(wpStart, wpEnd, wMagnitude, 10);
            if (wResult.ec != std::errc() || wResult.ptr != wpEnd)
            {
                return false;
            }
            const std::uint64_t wLimit = wNegative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
            if (wMagnitude > wLimit)
            {
                return false;
            }
            arValue = wNegative ? static_cast<std::int64_t>(0 - wMagnitude) : static_cast<std::int64_t>(wMagnitude);
            return true;
        }

        bool ParseReal(const std::string& arText, double& arValue)
        {
            bool wNegative = false;
            const char* const wpStart = NumberStart(arText, wNegative);
            const char* const wpEnd = arText.data() + arText.size();
            if (wpStart == wpEnd || *wpStart == '-' || *wpStart == '+')
            {
                return false;
            }
            double wValue = 0.0;
            const std::from_chars_result wResult = std::from_chars(wpStart, wpEnd, wValue, std::chars_format::general);
            if (wResult.ec != std::errc() || wResult.ptr != wpEnd)
            {
                return false;
            }
            arValue = wNegative ? -wValue : wValue;
            return true;
        }
    } // namespace NumberText
} // namespace ExtensionModule
