// Modbus RTU frames of a read of holding registers: no state, no I/O.
#include "RtuFrame.h"

namespace StandIn
{
    namespace
    {
        constexpr std::uint8_t gscReadFunction = 0x03;
        constexpr std::uint8_t gscExceptionFlag = 0x80;
    } // namespace

    // Standard Modbus CRC-16, worked bit by bit: the register starts at 0xFFFF and is XORed with
    // the reflected polynomial 0xA001 whenever a 1 is shifted out. With aLength 0 the start value
    // 0xFFFF comes back.
    std::uint16_t RtuFrame::Crc(const std::uint8_t* apBytes, std::size_t aLength)
    {
        std::uint16_t wCrc = 0xFFFF;
        for (std::size_t wIndex = 0; wIndex < aLength; ++wIndex)
        {
            wCrc = static_cast<std::uint16_t>(wCrc ^ apBytes[wIndex]);
            for (int wBit = 0; wBit < 8; ++wBit)
            {
                wCrc =
                    (wCrc & 1U) != 0 ? static_cast<std::uint16_t>((wCrc >> 1) ^ 0xA001U) : static_cast<std::uint16_t>(wCrc >> 1);
            }
        }
        return wCrc;
    }

    std::vector<std::uint8_t> RtuFrame::ReadRequestBody(int aSlave, std::uint16_t aAddress, std::uint16_t aCount)
    {
        // Address and count go high byte first, and the CRC is left for the caller to append.
        // Slave 1, address 0x0102 and count 2 give 01 03 01 02 00 02.
        return {static_cast<std::uint8_t>(aSlave),        gscReadFunction,
                static_cast<std::uint8_t>(aAddress >> 8), static_cast<std::uint8_t>(aAddress & 0xFF),
                static_cast<std::uint8_t>(aCount >> 8),   static_cast<std::uint8_t>(aCount & 0xFF)};
    }

    // Can be called again as bytes arrive: REPLY_INCOMPLETE means that what is there still fits a
    // reply, REPLY_BROKEN that more bytes cannot mend it.
    RtuFrame::eReplyState RtuFrame::CheckReadReply(int aSlave, std::uint16_t aCount, const std::vector<std::uint8_t>& arBytes)
    {
        if (arBytes.empty())
        {
            return REPLY_INCOMPLETE;
        }
        if (arBytes[0] != aSlave)
        {
            return REPLY_BROKEN;
        }
        if (arBytes.size() < 2)
        {
            return REPLY_INCOMPLETE;
        }
        std::size_t wLength = 0;
        if (arBytes[1] == (gscReadFunction | gscExceptionFlag))
        {
            // Slave, function 0x83, exception code and two CRC bytes.
            wLength = 5;
        }
        else if (arBytes[1] == gscReadFunction)
        {
            if (arBytes.size() < 3)
            {
                return REPLY_INCOMPLETE;
            }
            // The byte count is a single byte, so a count above 127 can never match: 128 registers
            // would need 256.
            if (aCount == 0 || arBytes[2] != 2U * aCount)
            {
                return REPLY_BROKEN;
            }
            wLength = gscDataOffset + 2U * aCount + 2U;
        }
        else
        {
            return REPLY_BROKEN;
        }
        if (arBytes.size() < wLength)
        {
            return REPLY_INCOMPLETE;
        }
        if (arBytes.size() > wLength)
        {
            return REPLY_BROKEN;
        }
        const std::uint16_t wCrc = Crc(arBytes.data(), wLength - 2);
        // The CRC travels low byte first, unlike the address and count of the request.
        if (arBytes[wLength - 2] != (wCrc & 0xFF) || arBytes[wLength - 1] != (wCrc >> 8))
        {
            return REPLY_BROKEN;
        }
        return arBytes[1] == gscReadFunction ? REPLY_DATA : REPLY_EXCEPTION;
    }
} // namespace StandIn
