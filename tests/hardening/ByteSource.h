// Reads small values off a byte string, giving zeros once it runs out: fuzz inputs and seeded runs alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Hardening
{
    // A forward-only cursor over bytes it neither copies nor owns, so the buffer must outlive it.
    class ByteSource
    {
    public:
        ByteSource(const std::uint8_t* apData, std::size_t aSize) : mpData(apData), mSize(aSize) {}

        bool Empty() const { return mPosition >= mSize; }
        std::size_t Left() const { return Empty() ? 0 : mSize - mPosition; }

        // At the end the position stays put, so reading on is harmless.
        std::uint8_t Byte() { return Empty() ? 0 : mpData[mPosition++]; }
        bool Flag() { return (Byte() & 1U) != 0; }
        // A value in [0, aCount); 0 for a count of 0.
        unsigned Below(unsigned aCount) { return aCount == 0 ? 0 : Byte() % aCount; }

        std::uint16_t Uint16()
        {
            // Read in its own statement because the operands of | have no fixed order; 0x12 then
            // 0x34 gives 0x1234.
            const std::uint16_t wHigh = Byte();
            return static_cast<std::uint16_t>((wHigh << 8) | Byte());
        }

        std::uint64_t Uint64()
        {
            std::uint64_t wValue = 0;
            for (int wIndex = 0; wIndex < 8; ++wIndex)
            {
                wValue = (wValue << 8) | Byte();
            }
            return wValue;
        }

        double Double()
        {
            const std::uint64_t wBits = Uint64();
            double wValue;
            // Copies the bit pattern, so NaN and infinities can come out too.
            std::memcpy(&wValue, &wBits, sizeof wValue);
            return wValue;
        }

        // Returns exactly aCount bytes: with only 5 left, a count of 3 gives 5 0 0.
        std::vector<std::uint8_t> Bytes(std::size_t aCount)
        {
            std::vector<std::uint8_t> wBytes;
            for (std::size_t wIndex = 0; wIndex < aCount; ++wIndex)
            {
                wBytes.push_back(Byte());
            }
            return wBytes;
        }

        // Stops at the end of the input, so unlike Bytes it adds no zeros.
        std::vector<std::uint8_t> Rest()
        {
            std::vector<std::uint8_t> wBytes;
            while (!Empty())
            {
                wBytes.push_back(Byte());
            }
            return wBytes;
        }

    private:
        const std::uint8_t* mpData;
        std::size_t mSize;
        std::size_t mPosition = 0;
    };
} // namespace Hardening
