// The request parameters read back from a container as numbers: the one place that parses them
// (the decoding, the group folding and the slicing of group answers read them through it).
#pragma once

#include <cstdint>

#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    namespace RequestParameters
    {
        // The parameter as a decimal integer; aDefault when it is absent or not wholly a number.
        std::int64_t Integer(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::int64_t aDefault);
        // The parameter narrowed to 16 bits; false (arValue untouched) when it is absent or not a number.
        bool Uint16(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::uint16_t& arValue);
        // The parameter as a number; aDefault when it is absent or not wholly a number.
        double Real(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, double aDefault);
    }
}
