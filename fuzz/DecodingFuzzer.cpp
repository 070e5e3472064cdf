// Fuzzes the decoding of answers: the bytes choose a request's configuration (format, register count,
// word order, mask, rank, not-available value, resolution) or its raw parameter texts, then the driver's
// errors and answer bytes. Every answer is delivered once, to the right receiver, with one of the four
// statuses; a valid value is never NaN (a text value carries 0); a driver error delivers its status with value 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ExtensionModule/Common/LocalIoContainer.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"

namespace
{
    using namespace ExtensionModule;
    using Hardening::ByteSource;

    // NO_ERROR stands three times so that three of the seven entries lead to real decoding. Both
    // users draw the index with Below(7), so a change of the table's size must be made there too.
    const eFieldbusErrorType gcErrors[] = {eFieldbusErrorType::NO_ERROR,           eFieldbusErrorType::NO_ERROR,
                                           eFieldbusErrorType::NO_ERROR,           eFieldbusErrorType::TIMEOUT_ERROR,
                                           eFieldbusErrorType::FRAME_ERROR,        eFieldbusErrorType::BAD_PARAMETERS,
                                           eFieldbusErrorType::CONNECTION_NOT_OPEN};
    // Indexed with Below(8) in both request paths; the negative entry makes scaling flip the sign.
    const double gcResolutions[] = {1.0, 0.1, 0.01, 0.001, 10.0, 100.0, -1.0, 0.5};
    // This channel and the identifier below stamp the requests; the configured path checks that
    // each delivery still carries them.
    const std::uint16_t gcChannel = 3;
    const std::uint16_t gcIdentifier = 7;

    // Aborting, rather than returning an error, is what makes the fuzzing engine record the input
    // as a failure.
    [[noreturn]] void Fail(const char* apWhat)
    {
        std::fprintf(stderr, "decoding: %s\n", apWhat);
        std::abort();
    }

    // One call of a receiver. The datum is held by value, so the checks see it as it was at
    // delivery even if the container is answered again.
    struct sDelivery
    {
        CoreModule::eSystemDataType mType;
        CoreModule::RawData mData;
    };

    // Records what the access layer delivers. The type comes from which of the two callbacks ran,
    // not from the datum, so a delivery to the wrong receiver shows. The callbacks capture this
    // object's address, so it must stay where it was built.
    struct sReceivers
    {
        // Declared before the access layer, hence built first and destroyed last: a callback never
        // finds the list gone.
        std::vector<sDelivery> mDeliveries;
        VormModbusRtu mAccess{"Fuzz",
                              [this](CoreModule::RawData& arData) {
                                  mDeliveries.push_back({CoreModule::ServiceType, arData});
                              },
                              [this](CoreModule::RawData& arData) {
                                  mDeliveries.push_back({CoreModule::SettingType, arData});
                              }};
    };

    ConfigurationModule::eValueFormatType Format(ByteSource& arInput)
    {
        // Every value the format type can hold, one beyond the last format included.
        return static_cast<ConfigurationModule::eValueFormatType>(arInput.Below(16));
    }

    // Choices 0 to 7 take a special value, 8 and 9 a free double, so two draws in ten leave the
    // table.
    double NotAvailable(ByteSource& arInput)
    {
        const double wSpecial[] = {-1.0, 0.0, 65535.0, 1.0, INFINITY, -INFINITY, NAN, 4294967295.0};
        const unsigned wChoice = arInput.Below(10);
        return wChoice < 8 ? wSpecial[wChoice] : arInput.Double();
    }

    std::int64_t Rank(ByteSource& arInput)
    {
        // The small branch gives -2 to 67, which straddles both ends of the bit positions 0 to 63
        // of a 64-bit value; the other branch gives any 64-bit number.
        return arInput.Flag() ? static_cast<std::int64_t>(arInput.Below(70)) - 2 : static_cast<std::int64_t>(arInput.Uint64());
    }

    // Either exactly the register count's bytes or whatever length the input chooses.
    std::vector<std::uint8_t> Answer(ByteSource& arInput, std::uint16_t aRegisters)
    {
        // Three draws in four ask for two bytes per register, for example 6 bytes for 3 registers.
        // The rest ask for 0 to 23 bytes whatever the register count, which covers short and
        // overlong answers.
        if (arInput.Below(4) != 0)
        {
            return arInput.Bytes(2U * aRegisters);
        }
        return arInput.Bytes(arInput.Below(24));
    }

    // What a delivered raw datum must show after an answer with that error.
    void CheckDelivered(const CoreModule::RawData& arData, eFieldbusErrorType aError)
    {
        // The status is first held to the four known ones, then matched to the driver's error. For
        // NO_ERROR no particular status is required, because the answer may be too short or hold
        // the not-available value.
        const int wStatus = arData.GetStatus();
        if (wStatus != CoreModule::RAW_DATA_STATUS_VALID && wStatus != CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE &&
            wStatus != CoreModule::RAW_DATA_STATUS_TIMEOUT && wStatus != CoreModule::RAW_DATA_STATUS_ERROR)
        {
            Fail("delivered status is none of the four");
        }
        if (aError == eFieldbusErrorType::TIMEOUT_ERROR && wStatus != CoreModule::RAW_DATA_STATUS_TIMEOUT)
        {
            Fail("a timeout was not delivered as a timeout");
        }
        if (aError != eFieldbusErrorType::NO_ERROR && aError != eFieldbusErrorType::TIMEOUT_ERROR &&
            wStatus != CoreModule::RAW_DATA_STATUS_ERROR)
        {
            Fail("a driver error was not delivered as an error");
        }
        // The comparison is exact because the value must be a plain 0, not a small decoded
        // remainder; a NaN fails it as well.
        if ((wStatus == CoreModule::RAW_DATA_STATUS_TIMEOUT || wStatus == CoreModule::RAW_DATA_STATUS_ERROR) &&
            arData.GetValue() != 0.0)
        {
            Fail("a timeout or error carries a value other than 0");
        }
        // Infinity is let through; NaN alone is ruled out for a valid value.
        if (wStatus == CoreModule::RAW_DATA_STATUS_VALID && std::isnan(arData.GetValue()))
        {
            Fail("a valid value is NaN");
        }
    }

    // A configured service or setting, sent through the access layer and answered by the scripted driver.
    void FuzzConfiguredRequest(ByteSource& arInput)
    {
        // The receivers are declared after the driver and so are destroyed first; this pointer
        // keeps the driver alive while the access layer is torn down.
        auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
        sReceivers wReceivers;
        if (!wReceivers.mAccess.Initialize(wpDriver, {{"address", "1"}}))
        {
            Fail("the scripted driver was refused");
        }
        // The draws from here on follow a fixed order that gives each input byte its meaning.
        // Reordering them, or adding one in between, makes saved inputs exercise something else.
        const bool wIsSetting = arInput.Flag();
        const ConfigurationModule::eValueFormatType wFormat = Format(arInput);
        // For a setting the right-hand side is not evaluated and draws nothing. A service is left
        // without configured access in one draw out of eight.
        const bool wAccessConfigured = wIsSetting || arInput.Below(8) != 0;
        // Half of the draws stay within 0 to 8 registers, near the sizes that formats need; the
        // others may be any 16-bit count.
        const std::uint16_t wLength = arInput.Flag() ? static_cast<std::uint16_t>(arInput.Below(9)) : arInput.Uint16();
        const std::int64_t wMask = arInput.Flag() ? static_cast<std::int64_t>(arInput.Uint64()) : 0;
        const std::int64_t wRank = Rank(arInput);
        const bool wHasNotAvailable = arInput.Flag();
        const double wNotAvailable = NotAvailable(arInput);
        const double wResolution = gcResolutions[arInput.Below(8)];
        bool wAdded;
        if (wIsSetting)
        {
            ConfigurationModule::sSettingConfigType wSetting;
            wSetting.mConfigured = true;
            wSetting.mAddress = 100;
            wSetting.mLength = wLength;
            wSetting.mFormatId = wFormat;
            wSetting.mResolution = wResolution;
            wSetting.mValueMask = wMask;
            wSetting.mValueRank = wRank;
            wSetting.mHasValueNotAvailable = wHasNotAvailable;
            wSetting.mValueNotAvailable = wNotAvailable;
            wAdded = wReceivers.mAccess.AddRequest(gcChannel, gcIdentifier, wSetting);
        }
        else
        {
            ConfigurationModule::sServiceConfigType wService;
            wService.mConfigured = true;
            wService.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD;
            wService.mAccessConfigured = wAccessConfigured;
            wService.mAddress = 100;
            wService.mLength = wLength;
            wService.mFormatId = wFormat;
            wService.mResolution = wResolution;
            wService.mValueMask = wMask;
            wService.mValueRank = wRank;
            wService.mHasValueNotAvailable = wHasNotAvailable;
            wService.mValueNotAvailable = wNotAvailable;
            // Word order is drawn for services alone, after the shared values, so the draws before
            // it mean the same for both kinds.
            wService.mLittleEndian = arInput.Flag();
            wAdded = wReceivers.mAccess.AddRequest(gcChannel, gcIdentifier, wService);
        }
        const std::vector<std::uint64_t> wLive = wpDriver->LiveIds();
        // Odd configurations are no excuse for a refusal: a length of 0 or a format beyond the
        // last must still be added and leave exactly one live request. The answers below are
        // addressed to that one.
        if (!wAdded || wLive.size() != 1)
        {
            Fail("an accepted request was not reported as added, or not sent once");
        }
        // This sizes the answer. A service without configured access counts as one register
        // whatever its length: with length 5 it gets 2 bytes, not 10, when the exact size is
        // drawn.
        const std::uint16_t wRegisters = wAccessConfigured ? wLength : 1;
        const CoreModule::eSystemDataType wExpectedType = wIsSetting ? CoreModule::SettingType : CoreModule::ServiceType;
        // Up to three answers go to the same live request, so state left over from one answer can
        // show in the next. The loop ends early once the input is used up.
        for (int wAnswer = 0; wAnswer < 3 && !arInput.Empty(); ++wAnswer)
        {
            const eFieldbusErrorType wError = gcErrors[arInput.Below(7)];
            // Emptied before each answer so that the size test below counts this answer's
            // deliveries alone.
            wReceivers.mDeliveries.clear();
            if (!wpDriver->Answer(wLive.front(), wError, Answer(arInput, wRegisters)))
            {
                Fail("the live request could not be answered");
            }
            if (wReceivers.mDeliveries.size() != 1 || wReceivers.mDeliveries.front().mType != wExpectedType)
            {
                Fail("an answer was not delivered exactly once to its own receiver");
            }
            const CoreModule::RawData& wrData = wReceivers.mDeliveries.front().mData;
            if (wrData.GetChannel() != gcChannel || wrData.GetIdentifier() != gcIdentifier)
            {
                Fail("the delivered raw datum lost its stamp");
            }
            CheckDelivered(wrData, wError);
        }
    }

    // A parameter text: a decimal number, or any short run of bytes.
    std::string ParameterText(ByteSource& arInput)
    {
        switch (arInput.Below(4))
        {
        case 0:
            // Spans the whole signed 64-bit range, so many of these numbers do not fit a narrower
            // type.
            return std::to_string(static_cast<std::int64_t>(arInput.Uint64()));
        case 1:
            // Gives -2 to 17, small numbers around the valid formats and lengths.
            return std::to_string(static_cast<int>(arInput.Below(20)) - 2);
        case 2:
            // std::to_string writes six decimals, so 0.5 becomes "0.500000"; a NaN or an infinity
            // becomes a word instead of digits.
            return std::to_string(arInput.Double());
        default: {
            // From 0 to 11 bytes, so the text may be empty. Building the string from iterators
            // keeps zero bytes inside it.
            const std::vector<std::uint8_t> wBytes = arInput.Bytes(arInput.Below(12));
            return std::string(wBytes.begin(), wBytes.end());
        }
        }
    }

    // A container built by hand, whatever its parameter texts say, straight into ProcessResponse.
    void FuzzRawContainer(ByteSource& arInput)
    {
        sReceivers wReceivers;
        const unsigned wShape = arInput.Below(16);
        // One draw in sixteen tries a null pointer and a container of another kind; both must be
        // ignored without a call to either receiver.
        if (wShape == 0)
        {
            wReceivers.mAccess.ProcessResponse(nullptr, CoreModule::ServiceType);
            LocalIoContainer wOther(true, eLocalIoType::LOCALIO_ANALOG_INPUT1, 1, nullptr);
            wReceivers.mAccess.ProcessResponse(&wOther, CoreModule::SettingType);
            if (!wReceivers.mDeliveries.empty())
            {
                Fail("a container that is no Modbus container was delivered");
            }
            return;
        }
        // Lives on the stack and has no callback, since no driver is involved: the loop below
        // plays the driver's part and calls ProcessResponse itself.
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        const eModbusRequestParameterType wKinds[] = {MODBUS_REQ_PARAM_DATA_FORMAT,
                                                      MODBUS_REQ_PARAM_DATA_LENGTH,
                                                      MODBUS_REQ_PARAM_MASK,
                                                      MODBUS_REQ_PARAM_RANK,
                                                      MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL,
                                                      MODBUS_REQ_PARAM_DATA_LITTLEENDIAN};
        for (eModbusRequestParameterType wKind : wKinds)
        {
            // Each parameter is present or absent independently, so a length without a format, or
            // no parameter at all, is tried too.
            if (arInput.Flag())
            {
                wContainer.AddRequestParameter(wKind, ParameterText(arInput));
            }
        }
        wContainer.GetTheContainerRawData().SetSystemId(gcChannel, gcIdentifier);
        wContainer.GetTheContainerRawData().SetResolution(gcResolutions[arInput.Below(8)]);
        const CoreModule::eSystemDataType wType = arInput.Flag() ? CoreModule::SettingType : CoreModule::ServiceType;
        for (int wAnswer = 0; wAnswer < 3 && !arInput.Empty(); ++wAnswer)
        {
            const eFieldbusErrorType wError = gcErrors[arInput.Below(7)];
            // Error and bytes must be in the container before ProcessResponse, which takes nothing
            // but the container and the type. The same container serves all rounds, as a cyclic
            // read's would.
            wContainer.SetRequestError(wError);
            wContainer.SetResults(arInput.Bytes(arInput.Below(24)));
            wReceivers.mDeliveries.clear();
            wReceivers.mAccess.ProcessResponse(&wContainer, wType);
            // However unreadable the parameter texts are, the answer may not be dropped: one
            // delivery, to the receiver of the type passed in, is required.
            if (wReceivers.mDeliveries.size() != 1 || wReceivers.mDeliveries.front().mType != wType)
            {
                Fail("a hand-built container was not delivered exactly once to its own receiver");
            }
            CheckDelivered(wReceivers.mDeliveries.front().mData, wError);
        }
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* apData, std::size_t aSize)
{
    StandIn::Reset();
    ByteSource wInput(apData, aSize);
    // Three draws in four take the path through AddRequest and the driver, the rest the hand-built
    // container.
    if (wInput.Below(4) != 0)
    {
        FuzzConfiguredRequest(wInput);
    }
    else
    {
        FuzzRawContainer(wInput);
    }
    return 0;
}
