// Request parameters read back as numbers, whatever the locale: the numbers the container read
// when each text was stored.
#include "ExtensionModule/Access/RequestParameters.h"


namespace ExtensionModule
{
    namespace RequestParameters
    {
        std::int64_t Integer(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::int64_t aDefault)
        {
            std::int64_t wValue = aDefault;
            // On failure aDefault is returned afresh, so whatever the call left in wValue does not
            // matter.
            return arContainer.GetIntegerParameter(aKind, wValue) ? wValue : aDefault;
        }

        bool Uint16(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::uint16_t& arValue)
        {
            // Read into a local first, so that arValue stays untouched on failure.
            std::int64_t wValue = 0;
            if (!arContainer.GetIntegerParameter(aKind, wValue))
            {
                return false;
            }
            // Keeps the low 16 bits without a range check: 65537 becomes 1 and -1 becomes 65535.
            arValue = static_cast<std::uint16_t>(wValue);
            return true;
        }

        double Real(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, double aDefault)
        {
            double wValue = aDefault;
            // Same pattern as Integer: the call's result, not the content of wValue, decides.
            return arContainer.GetRealParameter(aKind, wValue) ? wValue : aDefault;
        }
    }
}
