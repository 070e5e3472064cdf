// How a Modbus RTU driver built apart from the plug-ins stores an answer in a request container:
// the stand-in drivers store it this way, never through the plug-ins' own SetResults, so that
// the plug-ins are tried against what such a driver leaves in the container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"

namespace StandIn
{
    // The error, then on success the bytes in the word order the container's parameter asks for
    // ("1": the least significant register came first, so the registers are turned round; a byte
    // left over is dropped) into its raw datum. The caller then calls ResultCallback().
    inline void StoreAnswer(ExtensionModule::ModbusContainer& arContainer, ExtensionModule::eFieldbusErrorType aError,
                            const std::vector<std::uint8_t>& arBytes)
    {
        arContainer.SetRequestError(aError);
        if (aError != ExtensionModule::eFieldbusErrorType::NO_ERROR)
        {
            return;
        }
        std::string wOrder;
        if (!arContainer.GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, wOrder) ||
            wOrder.size() != 1 || wOrder[0] != '1')
        {
            arContainer.GetTheContainerRawData().SetRawBytes(arBytes);
            return;
        }
        const std::size_t wRegisters = arBytes.size() / 2;
        const std::size_t wFirst = arBytes.size() % 2;
        std::vector<std::uint8_t> wTurned;
        wTurned.reserve(2 * wRegisters);
        for (std::size_t wIndex = wRegisters; wIndex-- > 0;)
        {
            wTurned.push_back(arBytes[wFirst + 2 * wIndex]);
            wTurned.push_back(arBytes[wFirst + 2 * wIndex + 1]);
        }
        arContainer.GetTheContainerRawData().SetRawBytes(wTurned);
    }
} // namespace StandIn
