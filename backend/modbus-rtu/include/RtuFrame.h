// Modbus RTU frames of a read of holding registers (function 0x03): request, reply check, checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace StandIn
{
    struct RtuFrame
    {
        // Request, 8 bytes:           slave | 0x03 | first register (hi, lo) | count (hi, lo) | CRC (lo, hi)
        // Data reply, 5 + 2N bytes:   slave | 0x03 | 2N | N registers, high byte first | CRC (lo, hi)
        // Exception reply, 5 bytes:   slave | 0x83 | exception code | CRC (lo, hi)
        enum eReplyState
        {
            REPLY_INCOMPLETE, // a valid beginning: more bytes are needed
            REPLY_DATA,       // the whole data reply, checksum right, nothing after it
            REPLY_EXCEPTION,  // the whole exception reply, checksum right, nothing after it
            REPLY_BROKEN      // another slave or function, a wrong count or checksum, or bytes past the end
        };

        // CRC-16 of Modbus (reflected polynomial 0xA001, start 0xFFFF); sent low byte first.
        static std::uint16_t Crc(const std::uint8_t* apBytes, std::size_t aLength);
        // The six bytes a request starts with, before its checksum.
        static std::vector<std::uint8_t> ReadRequestBody(int aSlave, std::uint16_t aAddress, std::uint16_t aCount);
        // Return value: what the bytes received so far are, as the reply of aSlave to a read of
        // aCount registers.
        static eReplyState CheckReadReply(int aSlave, std::uint16_t aCount, const std::vector<std::uint8_t>& arBytes);
        // Offset of the first data byte in a data reply.
        static constexpr std::size_t gscDataOffset = 3;
    };
} // namespace StandIn
