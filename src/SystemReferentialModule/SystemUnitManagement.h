// Unit identifiers and the backend's unit conversion.
#pragma once

#include "UtilitiesModule/BackendApi.h"

namespace SystemReferentialModule
{
    enum eSystemUnitType
    {
        SYSTEM_UNIT_NONE = 1,         // no unit, no conversion
        SYSTEM_UNIT_TEMPERATURE = 111 // degree Celsius, the system unit of temperatures
    };
    // Fixed numbers: the backend is built against them.
    static_assert(SYSTEM_UNIT_NONE == 1 && SYSTEM_UNIT_TEMPERATURE == 111);

    class OVEL_BACKEND_API SystemUnitManagement
    {
    public:
        // Return value: aValue expressed in aToUnit; aValue unchanged when no conversion is known.
        static double ConvertUnit(int aFromUnit, int aToUnit, double aValue);
        // Return value: aValue, given in the system unit of aUnit's quantity, expressed in aUnit.
        static double ConvertFromSystemUnit(int aUnit, double aValue);
    };
} // namespace SystemReferentialModule
