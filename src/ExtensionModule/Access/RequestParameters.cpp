// Request parameters read back as numbers, whatever the locale.
#include "ExtensionModule/Access/RequestParameters.h"

#include <string>

#include "ExtensionModule/Access/NumberText.h"

namespace ExtensionModule
{
    namespace RequestParameters
    {
        std::int64_t Integer(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::int64_t aDefault)
        {
            std::string wText;
            std::int64_t wValue = aDefault;
            if (!arContainer.GetRequestParameterValue(aKind, wText) || !NumberText::ParseInteger(wText, wValue))
            {
                return aDefault;
            }
            return wValue;
        }

        bool Uint16(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::uint16_t& arValue)
        {
            std::string wText;
            std::int64_t wValue = 0;
            if (!arContainer.GetRequestParameterValue(aKind, wText) || !NumberText::ParseInteger(wText, wValue))
            {
                return false;
            }
            arValue = static_cast<std::uint16_t>(wValue);
            return true;
        }

        double Real(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, double aDefault)
        {
            std::string wText;
            double wValue = aDefault;
            if (!arContainer.GetRequestParameterValue(aKind, wText) || !NumberText::ParseReal(wText, wValue))
            {
                return aDefault;
            }
            return wValue;
        }
    }
}
