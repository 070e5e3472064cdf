// Decimal texts of the request parameters and messages, written and read the same way whatever
// locale the backend process has set: no decimal comma, no digit grouping.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace ExtensionModule
{
    namespace NumberText
    {
        std::string Decimal(std::int64_t aValue);
        std::string Decimal(std::uint64_t aValue);

        // Any integer (a bool counts as 0 or 1), in plain decimal.
        template <typename T, typename = std::enable_if_t<std::is_integral<T>::value>> std::string Decimal(T aValue)
        {
            if (std::is_signed<T>::value)
            {
                return Decimal(static_cast<std::int64_t>(aValue));
            }
            return Decimal(static_cast<std::uint64_t>(aValue));
        }

        // Fixed notation with six digits after the point, as printf's "%f" writes it in the "C"
        // locale: -1 gives "-1.000000", 65535 "65535.000000", infinities "inf" and "-inf".
        std::string Fixed(double aValue);

        // The whole text as a base-10 integer: leading white space and one sign allowed, nothing
        // after the digits. false (and arValue untouched) when it is not one, or out of range.
        bool ParseInteger(const std::string& arText, std::int64_t& arValue);

        // The whole text as a number in decimal or fixed notation, or "inf", "infinity", "nan":
        // leading white space and one sign allowed, nothing after it. false (and arValue untouched)
        // when it is not one, or lies beyond a double's range.
        bool ParseReal(const std::string& arText, double& arValue);
    } // namespace NumberText
} // namespace ExtensionModule
