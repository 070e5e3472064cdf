// The request parameters read back from a container as numbers: the one place that parses them
// (the decoding, the group folding and the slicing of group answers read them through it).
#pragma once

#include <cstdint>

#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    namespace RequestParameters
    {
        // The numbers the container read when each text was stored.

        // The parameter as a decimal integer; aDefault when it is absent or not wholly a number.
        inline std::int64_t Integer(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::int64_t aDefault)
        {
            std::int64_t wValue = aDefault;
            return arContainer.GetIntegerParameter(aKind, wValue) ? wValue : aDefault;
        }

        // The parameter narrowed to 16 bits; false (arValue untouched) when it is absent or not a number.
        inline bool Uint16(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::uint16_t& arValue)
        {
            std::int64_t wValue = 0;
            if (!arContainer.GetIntegerParameter(aKind, wValue))
            {
                return false;
            }
            arValue = static_cast<std::uint16_t>(wValue);
            return true;
        }

        // The parameter as a number; aDefault when it is absent or not wholly a number.
        inline double Real(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, double aDefault)
        {
            double wValue = aDefault;
            return arContainer.GetRealParameter(aKind, wValue) ? wValue : aDefault;
        }
    } // namespace RequestParameters
} // namespace ExtensionModule
