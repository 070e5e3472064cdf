// Answer decoding, by value format, and the slicing of group answers.
#include "ExtensionModule/Access/AnswerDecoding.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ExtensionModule/Access/AccessLog.h"
#include "ExtensionModule/Access/NumberText.h"
#include "ExtensionModule/Access/RequestParameters.h"
#include "ExtensionModule/Access/StringConverter.h"

namespace ExtensionModule
{
    namespace AnswerDecoding
    {
        namespace
        {
            template <typename T> std::string ToText(const T& arValue)
            {
                return NumberText::Decimal(arValue);
            }

            // The failures are logged out of line, so that the answer's way through stays short;
            // the origin is built only when something is logged.
            [[gnu::noinline, gnu::cold]] bool LogWordCountMismatch(std::size_t aExpectedBytes, std::size_t aRealBytes,
                                                                   const char* apOperation)
            {
                // The result is false in every case, so that HasWordCount can use the call as the
                // right side of its "or" and log and refuse in one expression.
                LoggingModule::LoggerManager::LogErrorMessage(AccessLog::gcModule, AccessLog::Origin(apOperation),
                                                              "Format ID and data size are not consistent. Expected (byte) : " +
                                                                  ToText(aExpectedBytes) + "Real : " + ToText(aRealBytes));
                return false;
            }

            // Takes 64 bits so that a number far outside the enumeration is logged as it was read,
            // not cut down. It returns false so that NumberOfFormat can hand the result straight
            // on.
            [[gnu::noinline, gnu::cold]] bool LogUnhandledFormat(std::int64_t aFormatNumber)
            {
                LoggingModule::LoggerManager::LogErrorMessage(AccessLog::gcModule, AccessLog::Origin("SetRawValueFromItsFormat"),
                                                              "Unhandled format ID ." + ToText(aFormatNumber));
                return false;
            }

            // An answer holds exactly two bytes per register it was asked for.
            inline bool HasWordCount(const CoreModule::RawData::UndecodedRawDataType& arRawData, std::uint16_t aWordCount,
                                     const char* apOperation)
            {
                const std::size_t wExpectedBytes = 2U * static_cast<std::size_t>(aWordCount);
                // The logging call runs only when the sizes differ. Two registers need exactly
                // four bytes; three or five are refused. Zero registers match an empty answer.
                return arRawData.size() == wExpectedBytes || LogWordCountMismatch(wExpectedBytes, arRawData.size(), apOperation);
            }
        } // namespace

        // Turns the container's answer into status and value of its own raw datum. Text formats
        // write their result and leave early; every other path, including timeouts and errors,
        // ends at the two writes at the bottom. A request that failed for a reason other than a
        // timeout keeps the initial error status, and none of its parameters are read.
        void Decode(ModbusContainer& arContainer, const std::string& arProductType)
        {
            CoreModule::RawData& wrData = arContainer.GetTheContainerRawData();
            // Status and value start as an error with 0.0; they are written into the raw datum once,
            // at the end.
            int wStatus = CoreModule::RAW_DATA_STATUS_ERROR;
            double wResult = 0.0;

            const eFieldbusErrorType wError = arContainer.GetRequestError();
            if (wError == eFieldbusErrorType::TIMEOUT_ERROR)
            {
                wStatus = CoreModule::RAW_DATA_STATUS_TIMEOUT;
            }
            else if (wError == eFieldbusErrorType::NO_ERROR)
            {
                // Each parameter is read from its text, and only by the branch that uses it.
                const std::int64_t wFormatNumber =
                    RequestParameters::Integer(arContainer, MODBUS_REQ_PARAM_DATA_FORMAT, ConfigurationModule::VALUE_FORMAT_U16);
                // A number that names no format is never made a format value: it is unhandled, named as read.
                const bool wKnownFormat = wFormatNumber >= ConfigurationModule::VALUE_FORMAT_UNKNOWN &&
                                          wFormatNumber <= ConfigurationModule::VALUE_FORMAT_BINARY;
                // An out-of-range number becomes VALUE_FORMAT_UNKNOWN, which matches neither the
                // text nor the binary branch. It thus reaches the numeric branch, where
                // wKnownFormat tells it apart from a configured 0 and the number as read is
                // logged.
                const auto wFormat = wKnownFormat ? static_cast<ConfigurationModule::eValueFormatType>(wFormatNumber)
                                                  : ConfigurationModule::VALUE_FORMAT_UNKNOWN;
                std::uint16_t wLength = 1;
                if (!RequestParameters::Uint16(arContainer, MODBUS_REQ_PARAM_DATA_LENGTH, wLength))
                {
                    // An unreadable length counts as one register, whatever the failed read left
                    // in the variable.
                    wLength = 1;
                }
                // Without a configured marker this gives NaN, which equals no number, so no value
                // is taken for the marker by comparison. It is a lambda so that the text is parsed
                // only once a number has been folded.
                const auto wNotAvailable = [&arContainer]() {
                    return RequestParameters::Real(arContainer, MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL,
                                                   std::numeric_limits<double>::quiet_NaN());
                };
                // The bytes the driver stored in the raw datum, with the word order already applied.
                const CoreModule::RawData::UndecodedRawDataType wBytes = wrData.GetRawBytes();
                // Tells whether the bytes could be interpreted, which is not the same as a valid
                // status. A value that is not available still counts as converted and raises no
                // warning.
                bool wConverted = false;

                if (wFormat == ConfigurationModule::VALUE_FORMAT_STRING || wFormat == ConfigurationModule::VALUE_FORMAT_VERSION)
                {
                    std::string wText;
                    // On failure nothing has been written yet. Control falls through to the
                    // warning and the final writes, which leave the error status and 0.0.
                    if (TextOfFormat(wBytes, wFormat, wLength, wText))
                    {
                        // The numeric value goes to 0.0 first, as on every answer.
                        wrData.SetValue(0.0);
                        wrData.SetValue(wText);
                        wrData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
                        // Leaving here is required: the common ending would overwrite the valid
                        // status with the initial error and set the value to 0.0 after the text.
                        return;
                    }
                }
                else if (wFormat == ConfigurationModule::VALUE_FORMAT_BINARY)
                {
                    std::uint64_t wValue = 0;
                    if (FoldBigEndian(wBytes, wLength, wValue))
                    {
                        // Set before the rank is looked at, because from here on the answer itself
                        // was readable. A missing rank gives "not available", not a conversion
                        // warning.
                        wConverted = true;
                        const std::int64_t wRank = RequestParameters::Integer(arContainer, MODBUS_REQ_PARAM_RANK, 0);
                        // The marker is compared with the whole folded value, not with the single
                        // bit. A marker of 65535 thus makes every rank of a register holding FF FF
                        // unavailable. The rank defaults to 0, so a missing one ends here too, and
                        // wResult stays 0.0.
                        if (static_cast<double>(wValue) == wNotAvailable() || wRank <= 0)
                        {
                            wStatus = CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE;
                        }
                        else
                        {
                            // Rank 1 is the least significant bit; a rank beyond 64 names no bit of the value.
                            const bool wSet = wRank <= 64 && ((wValue >> (wRank - 1)) & 1U) != 0;
                            wStatus = CoreModule::RAW_DATA_STATUS_VALID;
                            wResult = wSet ? 1.0 : 0.0;
                        }
                    }
                }
                else
                {
                    std::uint64_t wValue = 0;
                    double wDecoded = 0.0;
                    // The size check inside comes before the format check, so an answer of the
                    // wrong size is logged as such even when its format number is unknown too.
                    if (FoldBigEndian(wBytes, wLength, wValue))
                    {
                        // Read at full width as a signed 64-bit number and applied as its bit pattern,
                        // before the sign is taken.
                        const std::uint64_t wMask =
                            static_cast<std::uint64_t>(RequestParameters::Integer(arContainer, MODBUS_REQ_PARAM_MASK, 0));
                        // A mask of 0, also the default, means no mask, as applying it would clear
                        // every value. Masked bits keep their place: 0x1234 with mask 0x0FF0 gives
                        // 0x0230. Masking before the sign is taken matters: FF FE as S16 is -2,
                        // but with mask 0x00FF it becomes 254.
                        if (wMask != 0)
                        {
                            wValue &= wMask;
                        }
                        if (!wKnownFormat)
                        {
                            // The returned false is not needed here, as wConverted is still false
                            // and the warning below follows.
                            LogUnhandledFormat(wFormatNumber);
                        }
                        else if (NumberOfFormat(wValue, wFormat, wDecoded))
                        {
                            wConverted = true;
                            const double wNotAvailableNumber = wNotAvailable();
                            // The marker is compared with the number before the resolution is
                            // applied, so it must be configured in raw units. A marker of either
                            // infinity matches both infinities. A decoded NaN is unavailable
                            // whatever the marker, which also covers float registers that hold no
                            // number.
                            const bool wNotAvailableValue = wDecoded == wNotAvailableNumber ||
                                                            (std::isinf(wNotAvailableNumber) && std::isinf(wDecoded)) ||
                                                            std::isnan(wDecoded);
                            if (wNotAvailableValue)
                            {
                                wStatus = CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE;
                                // The raw number is kept without scaling. A U16 answer FF FF with
                                // marker 65535 gives "not available" and 65535.
                                wResult = wDecoded;
                            }
                            else
                            {
                                wStatus = CoreModule::RAW_DATA_STATUS_VALID;
                                // Scaling comes last, on the decoded number. Bytes 00 E6 as U16
                                // are 230, which a resolution of 0.1 turns into about 23.
                                wResult = wrData.GetResolution() * wDecoded;
                            }
                        }
                    }
                }

                // Reached only for answers that arrived without a request error. Timeouts and
                // failed requests set their status without this warning.
                if (!wConverted)
                {
                    LoggingModule::LoggerManager::LogWarnMessage(AccessLog::gcModule, AccessLog::Origin("ProcessResponse"),
                                                                 arProductType + " data not updated due to bad conversion (" +
                                                                     ToText(wrData.GetChannel()) + ", " +
                                                                     ToText(wrData.GetIdentifier()) + ")");
                }
            }
            // Overwrites whatever status and value the raw datum held before, so a failed answer
            // does not leave the previous reading standing as valid.
            wrData.SetStatus(wStatus);
            wrData.SetValue(wResult);
        }

        // Writes arValue only on success, so a caller's initial value survives a refused answer.
        // The size must match the requested registers; whether that many registers suit the format
        // is not checked here.
        bool FoldBigEndian(const BytesType& arRawData, std::uint16_t aExpectedWordCount, std::uint64_t& arValue)
        {
            if (!HasWordCount(arRawData, aExpectedWordCount, "ConvertRawData"))
            {
                return false;
            }
            // Big-endian fold: shifting drops whatever stands before the last eight bytes.
            std::uint64_t wValue = 0;
            for (std::uint8_t wByte : arRawData)
            {
                // The first byte ends up most significant: 00 01 86 A0 folds to 0x186A0, which is
                // 100000.
                wValue = (wValue << 8) | wByte;
            }
            arValue = wValue;
            return true;
        }

        // Each case first cuts the folded value to the width of its format, so surplus high bits
        // are dropped without an error. 0x00012345 read as U16 is 0x2345, or 9029. On an unhandled
        // format arValue is left alone and the failure is logged.
        bool NumberOfFormat(std::uint64_t aRawValue, ConfigurationModule::eValueFormatType aFormat, double& arValue)
        {
            switch (aFormat)
            {
            case ConfigurationModule::VALUE_FORMAT_DCHAR:
            case ConfigurationModule::VALUE_FORMAT_U16:
                arValue = static_cast<double>(static_cast<std::uint16_t>(aRawValue));
                return true;
            case ConfigurationModule::VALUE_FORMAT_S16:
                // The value is cut to 16 bits before it is read as signed, so the sign comes from
                // bit 15 and not from bit 63. 0xFFFE gives -2 instead of 65534. The S32 and S8
                // cases work the same way on their own widths.
                arValue = static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(aRawValue)));
                return true;
            case ConfigurationModule::VALUE_FORMAT_U32:
                arValue = static_cast<double>(static_cast<std::uint32_t>(aRawValue));
                return true;
            case ConfigurationModule::VALUE_FORMAT_S32:
                arValue = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(aRawValue)));
                return true;
            case ConfigurationModule::VALUE_FORMAT_U64:
                // A double holds whole numbers exactly only up to 2^53, so larger counters are
                // rounded: 9007199254740993 becomes 9007199254740992. S64 has the same limit in
                // both directions.
                arValue = static_cast<double>(aRawValue);
                return true;
            case ConfigurationModule::VALUE_FORMAT_S64:
                arValue = static_cast<double>(static_cast<std::int64_t>(aRawValue));
                return true;
            case ConfigurationModule::VALUE_FORMAT_IEE754_32:
                arValue = Ieee754Single(aRawValue);
                return true;
            case ConfigurationModule::VALUE_FORMAT_IEE754_64:
                arValue = Ieee754Double(aRawValue);
                return true;
            case ConfigurationModule::VALUE_FORMAT_U8:
                // An eight-bit value is taken from the low byte of the last register: 0x1234 gives
                // 0x34, or 52.
                arValue = static_cast<double>(static_cast<std::uint8_t>(aRawValue));
                return true;
            case ConfigurationModule::VALUE_FORMAT_S8:
                arValue = static_cast<double>(static_cast<std::int8_t>(static_cast<std::uint8_t>(aRawValue)));
                return true;
            // Text, version and binary formats end here as well as VALUE_FORMAT_UNKNOWN. Decode
            // sends the first three elsewhere, so from there only VALUE_FORMAT_UNKNOWN arrives. A
            // new numeric format needs its own case above.
            default:
                return LogUnhandledFormat(static_cast<int>(aFormat));
            }
        }

        // Works on the bytes in their order, without the fold, and so makes its own size check.
        // arValue is assigned only just before a return of true.
        bool TextOfFormat(const BytesType& arRawData, ConfigurationModule::eValueFormatType aFormat,
                          std::uint16_t aExpectedWordCount, std::string& arValue)
        {
            const char* const wOperation = "SetRawValueFromItsFormat";
            if (!HasWordCount(arRawData, aExpectedWordCount, wOperation))
            {
                return false;
            }
            if (aFormat == ConfigurationModule::VALUE_FORMAT_STRING)
            {
                // Zero bytes anywhere are padding, not an end.
                std::string wText;
                // Bytes 41 42 00 43 00 00 give "ABC". The zeros are removed before the conversion,
                // so the converter never receives them. An answer of zeros alone passes an empty
                // text on and still counts as success.
                for (std::uint8_t wByte : arRawData)
                {
                    if (wByte != 0)
                    {
                        wText.push_back(static_cast<char>(wByte));
                    }
                }
                arValue = StringConverter::ConvertToUtf8(wText);
                return true;
            }
            if (aFormat == ConfigurationModule::VALUE_FORMAT_VERSION)
            {
                // A single register passes the word count with two bytes but cannot fill three
                // parts, so this second check keeps arRawData[2] within the vector.
                if (arRawData.size() < 3)
                {
                    LoggingModule::LoggerManager::LogErrorMessage(AccessLog::gcModule, AccessLog::Origin(wOperation),
                                                                  "Version needs 3 bytes. Real : " + ToText(arRawData.size()));
                    return false;
                }
                // Bytes 01 02 0A 00 give "1.2.10"; anything after the third byte is ignored. The
                // casts hand over plain integers, because std::uint8_t is usually a character
                // type.
                arValue = ToText(static_cast<unsigned>(arRawData[0])) + "." + ToText(static_cast<unsigned>(arRawData[1])) + "." +
                          ToText(static_cast<unsigned>(arRawData[2]));
                return true;
            }
            LoggingModule::LoggerManager::LogErrorMessage(AccessLog::gcModule, AccessLog::Origin(wOperation),
                                                          "Unknown format ID ." + ToText(static_cast<int>(aFormat)));
            return false;
        }

        // Uses the low 32 bits of the folded value as a bit pattern. 0x3FC00000 gives 1.5, while a
        // numeric cast would give 1069547520.
        double Ieee754Single(std::uint64_t aValue)
        {
            const std::uint32_t wBits = static_cast<std::uint32_t>(aValue);
            sIEEFFloat wValue;
            // Copying the bytes keeps the bit pattern without reading an integer through a float
            // pointer, which the aliasing rules forbid.
            std::memcpy(&wValue.mFloatValue, &wBits, sizeof wValue.mFloatValue);
            return static_cast<double>(wValue.mFloatValue);
        }

        // The counterpart for all 64 bits: 0x3FF8000000000000 gives 1.5. An answer shorter than
        // four registers is folded with zeros at the top, so its bits would land in the low part
        // of the fraction.
        double Ieee754Double(std::uint64_t aValue)
        {
            sIEEFDouble wValue;
            std::memcpy(&wValue.mDoubleValue, &aValue, sizeof wValue.mDoubleValue);
            return wValue.mDoubleValue;
        }

        // Collects what CutSlice needs, so that one group answer can serve several members. On
        // false the block may be partly filled and its bytes are not replaced, so it must not be
        // used. The byte count is not compared with the length here; CutSlice does that.
        bool ReadBlock(const ModbusContainer& arGroupContainer, sBlock& arBlock)
        {
            if (!RequestParameters::Uint16(arGroupContainer, MODBUS_REQ_PARAM_DATA_ADDRESS, arBlock.mAddress) ||
                !RequestParameters::Uint16(arGroupContainer, MODBUS_REQ_PARAM_DATA_LENGTH, arBlock.mLength))
            {
                return false;
            }
            arBlock.mBytes = arGroupContainer.GetResults();
            return true;
        }

        // Appends the member's registers to arData, keeping what is already there. If a parameter
        // is unreadable or the slice does not fit, it returns without a message and arData stays
        // as it was, so the caller can notice only by the size.
        void CutSlice(const sBlock& arBlock, const ModbusContainer& arMember, BytesType& arData)
        {
            std::uint16_t wAddress = 0;
            std::uint16_t wLength = 0;
            if (!RequestParameters::Uint16(arMember, MODBUS_REQ_PARAM_DATA_ADDRESS, wAddress) ||
                !RequestParameters::Uint16(arMember, MODBUS_REQ_PARAM_DATA_LENGTH, wLength))
            {
                return;
            }
            // Signed 32-bit arithmetic lets a member that lies before the block give a negative
            // offset, and keeps address plus length from wrapping at 65536.
            const std::int32_t wOffset = static_cast<std::int32_t>(wAddress) - static_cast<std::int32_t>(arBlock.mAddress);
            const bool wInside = wOffset >= 0 && static_cast<std::int32_t>(wAddress) + wLength <=
                                                     static_cast<std::int32_t>(arBlock.mAddress) + arBlock.mLength;
            // Both tests guard the iterators below: the first keeps the slice within the registers
            // asked for, the second makes sure the answer really holds them. For a block at 100
            // with 10 registers, a member at 109 with length 2 would end at 111, beyond 110, and
            // is refused.
            if (!wInside || arBlock.mBytes.size() != 2U * static_cast<std::size_t>(arBlock.mLength))
            {
                return;
            }
            // Offsets count registers, the vector counts bytes. A member at 104 with length 2 in a
            // block at 100 has offset 4 and takes bytes 8 to 11.
            const std::size_t wBegin = 2U * static_cast<std::size_t>(wOffset);
            const BytesType& wrBytes = arBlock.mBytes;
            arData.insert(arData.end(), wrBytes.begin() + static_cast<std::ptrdiff_t>(wBegin),
                          wrBytes.begin() + static_cast<std::ptrdiff_t>(wBegin + 2U * static_cast<std::size_t>(wLength)));
        }
    } // namespace AnswerDecoding
} // namespace ExtensionModule
