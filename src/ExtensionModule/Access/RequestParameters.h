// The request parameters read back from a container as numbers: the one place that parses them
// (the decoding, the group folding and the slicing of group answers read them through it). Read
// from the texts each time, since the driver may change or clear them at any moment.
#pragma once

#include <cstdint>
#include <string>

#include "ExtensionModule/Access/NumberText.h"
#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    namespace RequestParameters
    {
        // The parameter as a decimal integer; false (arValue untouched) when it is absent or not wholly a number.
        inline bool ReadInteger(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::int64_t& arValue)
        {
            std::string wText;
            return arContainer.GetRequestParameterValue(aKind, wText) && NumberText::ParseInteger(wText, arValue);
        }

        // The parameter as a decimal integer; aDefault when it is absent or not wholly a number.
        inline std::int64_t Integer(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::int64_t aDefault)
        {
            std::int64_t wValue = aDefault;
            return ReadInteger(arContainer, aKind, wValue) ? wValue : aDefault;
        }

        // The parameter narrowed to 16 bits; false (arValue untouched) when it is absent or not a number.
        inline bool Uint16(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::uint16_t& arValue)
        {
            std::int64_t wValue = 0;
            if (!ReadInteger(arContainer, aKind, wValue))
            {
                return false;
            }
            arValue = static_cast<std::uint16_t>(wValue);
            return true;
        }

        // The parameter as a number; aDefault when it is absent or not wholly a number.
        inline double Real(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, double aDefault)
        {
            std::string wText;
            double wValue = aDefault;
            return arContainer.GetRequestParameterValue(aKind, wText) && NumberText::ParseReal(wText, wValue) ? wValue : aDefault;
        }
    } // namespace RequestParameters
} // namespace ExtensionModule
