// Answer decoding: a container's answer (error, bytes, parameters) turned into the status and value of
// its raw datum, and a group's block cut into one member's slice. Pure: no driver, no lock; the
// failures are logged as the access layer's.
#pragma once

#include <cstdint>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    namespace AnswerDecoding
    {
        using BytesType = CoreModule::RawData::UndecodedRawDataType;

        // The bits of an IEEE 754 value, moved in and out with std::memcpy, never read through the
        // other member.
        union sIEEFFloat {
            float mFloatValue;
            std::uint32_t mIntValue;
        };

        union sIEEFDouble {
            double mDoubleValue;
            std::uint64_t mIntValue;
        };

        // Sets the container's raw datum to the status and value its answer gives (error, timeout,
        // not available, valid), reading format, length, mask, rank and not-available value from
        // its parameters; aProductType starts the warning of a failed conversion.
        void Decode(ModbusContainer& arContainer, const std::string& arProductType);

        // The bytes folded big-endian; false (and logged) when they are not two per register.
        bool FoldBigEndian(const BytesType& arRawData, std::uint16_t aExpectedWordCount, std::uint64_t& arValue);
        // The folded value as the format reads it; false (and logged) for a format that is no number.
        bool NumberOfFormat(std::uint64_t aRawValue, ConfigurationModule::eValueFormatType aFormat, double& arValue);
        // The bytes as text (zero bytes skipped, UTF-8) or as a version "a.b.c"; false (and logged) otherwise.
        bool TextOfFormat(const BytesType& arRawData, ConfigurationModule::eValueFormatType aFormat,
                          std::uint16_t aExpectedWordCount, std::string& arValue);
        double Ieee754Single(std::uint64_t aValue);
        double Ieee754Double(std::uint64_t aValue);

        // A group's block read as it answered: its first register, its length and its bytes.
        struct sBlock
        {
            std::uint16_t mAddress = 0;
            std::uint16_t mLength = 0;
            // The block's bytes as the driver stored them in the group container's raw datum.
            BytesType mBytes;
        };

        // false when the group container lacks its address or length.
        bool ReadBlock(const ModbusContainer& arGroupContainer, sBlock& arBlock);
        // Appends the member's registers of the block to arData; nothing when the member lacks its
        // address or length, lies outside the block, or the block is not two bytes per register.
        void CutSlice(const sBlock& arBlock, const ModbusContainer& arMember, BytesType& arData);
    } // namespace AnswerDecoding
} // namespace ExtensionModule
