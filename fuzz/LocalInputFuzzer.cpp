// Fuzzes the local input conversions: any reading for every input kind through a subscribed driver.
// No exception escapes; a reported container holds 4 bytes (texts) or 1 byte (status) of the value
// that the C library reads from the text in the "C" locale, while the process runs in a locale with a decimal
// comma where one is installed; a temperature the raw bytes cannot carry (NaN, or beyond the signed 32-bit
// range once scaled) is not reported; a reading that is not reported leaves the bytes alone.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <locale.h>

#include "ExtensionModule/Common/LocalIoContainer.h"
#include "ExtensionModule/Fieldbus/LocalIO/LocalIoDriver.h"
#include "StandInBackend.h"

namespace
{
    using ExtensionModule::eLocalIoType;
    using Bytes = CoreModule::RawData::UndecodedRawDataType;

    const int gcFirstKind = 1;
    const int gcLastKind = 8;

    void Fail(const char* apWhat, int aKind, const std::string& arReading)
    {
        std::fprintf(stderr, "local input, kind %d: %s; reading of %zu bytes: '%s'\n", aKind, apWhat, arReading.size(),
                     arReading.c_str());
        std::abort();
    }

    // One driver with every kind subscribed, a container per kind and a record of what it reported.
    struct sSubscribedDriver
    {
        sSubscribedDriver()
        {
            mpDriver->ConnectAsyncRequestCallBack([this](ExtensionModule::IContainer* apContainer, bool aHasResult) {
                mReported.push_back({apContainer, aHasResult});
            });
            for (int wKind = gcFirstKind; wKind <= gcLastKind; ++wKind)
            {
                mContainers.push_back(
                    std::make_unique<ExtensionModule::LocalIoContainer>(true, static_cast<eLocalIoType>(wKind), 1, nullptr));
                if (mpDriver->Request(mContainers.back().get()) != ExtensionModule::eFieldbusErrorType::NO_ERROR)
                {
                    Fail("subscription refused", wKind, "");
                }
            }
        }

        ExtensionModule::LocalIoContainer& ContainerOf(int aKind)
        {
            return *mContainers[static_cast<std::size_t>(aKind - gcFirstKind)];
        }

        std::unique_ptr<ExtensionModule::LocalIoDriver> mpDriver = std::make_unique<ExtensionModule::LocalIoDriver>();
        std::vector<std::unique_ptr<ExtensionModule::LocalIoContainer>> mContainers;
        std::vector<std::pair<ExtensionModule::IContainer*, bool>> mReported;
    };

    bool IsPulse(int aKind)
    {
        return aKind == 1 || aKind == 2;
    }
    bool IsStatus(int aKind)
    {
        return aKind == 3 || aKind == 4;
    }
    bool IsAnalog(int aKind)
    {
        return aKind == 5 || aKind == 6;
    }
    bool IsTemperature(int aKind)
    {
        return aKind == 7 || aKind == 8;
    }

    Bytes LittleEndian(std::uint32_t aValue)
    {
        return {static_cast<std::uint8_t>(aValue), static_cast<std::uint8_t>(aValue >> 8),
                static_cast<std::uint8_t>(aValue >> 16), static_cast<std::uint8_t>(aValue >> 24)};
    }

    locale_t CLocale()
    {
        static const locale_t scCLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return scCLocale;
    }

    // The C library's reading of the text as a decimal 32-bit integer; false when it starts no number or overflows.
    bool ExpectedPulse(const std::string& arReading, Bytes& arBytes)
    {
        errno = 0;
        char* wpEnd = nullptr;
        const long long wValue = strtoll_l(arReading.c_str(), &wpEnd, 10, CLocale());
        if (wpEnd == arReading.c_str() || errno == ERANGE || wValue < std::numeric_limits<std::int32_t>::min() ||
            wValue > std::numeric_limits<std::int32_t>::max())
        {
            return false;
        }
        arBytes = LittleEndian(static_cast<std::uint32_t>(static_cast<std::int32_t>(wValue)));
        return true;
    }

    // The C library's single-precision reading, scaled and rounded half away from zero; what does not fit
    // 32 bits is clamped (NaN gives 0) when aClamp is set, else refused.
    bool ExpectedScaled(const std::string& arReading, double aFactor, bool aClamp, Bytes& arBytes)
    {
        errno = 0;
        char* wpEnd = nullptr;
        const float wValue = strtof_l(arReading.c_str(), &wpEnd, CLocale());
        if (wpEnd == arReading.c_str() || errno == ERANGE)
        {
            return false;
        }
        const double wScaled = std::round(static_cast<double>(wValue) * aFactor);
        if (!aClamp && !(wScaled >= -2147483648.0 && wScaled <= 2147483647.0))
        {
            return false;
        }
        std::int32_t wRaw;
        if (std::isnan(wScaled))
        {
            wRaw = 0;
        }
        else if (wScaled >= 2147483647.0)
        {
            wRaw = std::numeric_limits<std::int32_t>::max();
        }
        else if (wScaled <= -2147483648.0)
        {
            wRaw = std::numeric_limits<std::int32_t>::min();
        }
        else
        {
            wRaw = static_cast<std::int32_t>(wScaled);
        }
        arBytes = LittleEndian(static_cast<std::uint32_t>(wRaw));
        return true;
    }

    // Feeds one reading and checks what the driver made of it; true when it reported the container.
    template <typename tReading>
    bool Feed(sSubscribedDriver& arDriver, int aKind, const tReading& arReading, const std::string& arText)
    {
        ExtensionModule::LocalIoContainer& wrContainer = arDriver.ContainerOf(aKind);
        const Bytes wBefore = wrContainer.GetTheContainerRawData().GetRawBytes();
        arDriver.mReported.clear();
        try
        {
            arDriver.mpDriver->UpdateLocalInput(static_cast<eLocalIoType>(aKind), arReading);
        }
        catch (...)
        {
            Fail("an exception escaped", aKind, arText);
        }
        const Bytes wAfter = wrContainer.GetTheContainerRawData().GetRawBytes();
        if (arDriver.mReported.size() > 1 ||
            (arDriver.mReported.size() == 1 && (arDriver.mReported[0].first != &wrContainer || !arDriver.mReported[0].second)))
        {
            Fail("reported something other than its own container, once, with a result", aKind, arText);
        }
        if (arDriver.mReported.empty())
        {
            if (wAfter != wBefore)
            {
                Fail("a reading that was not reported changed the bytes", aKind, arText);
            }
            return false;
        }
        if (wAfter.size() != (IsStatus(aKind) ? 1U : 4U))
        {
            Fail("stored byte count is neither 4 for a text kind nor 1 for a status", aKind, arText);
        }
        return true;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* apData, std::size_t aSize)
{
    // Any locale with a decimal comma will do; without one the run is in the "C" locale.
    static const bool scDecimalComma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    (void)scDecimalComma;
    static sSubscribedDriver sDriver;
    StandIn::Reset();
    const std::string wReading(reinterpret_cast<const char*>(apData), aSize);

    for (int wKind = gcFirstKind; wKind <= gcLastKind; ++wKind)
    {
        Feed(sDriver, wKind, aSize > 0 && (apData[0] & 1) != 0, wReading);
        const bool wReported = Feed(sDriver, wKind, wReading, wReading);

        // The value itself, read independently of the driver.
        Bytes wExpected;
        bool wConverts = false;
        if (IsPulse(wKind))
        {
            wConverts = ExpectedPulse(wReading, wExpected);
        }
        else if (IsAnalog(wKind))
        {
            wConverts = ExpectedScaled(wReading, ExtensionModule::gscAnalogInputResolution, true, wExpected);
        }
        else if (IsTemperature(wKind))
        {
            wConverts = ExpectedScaled(wReading, ExtensionModule::gscTemperaturInputResolution, false, wExpected);
        }
        if (wConverts != wReported)
        {
            Fail(wConverts ? "a number the C library reads was refused" : "a text the C library refuses was reported", wKind,
                 wReading);
        }
        if (wConverts && sDriver.ContainerOf(wKind).GetTheContainerRawData().GetRawBytes() != wExpected)
        {
            Fail("stored bytes differ from the C library's reading", wKind, wReading);
        }
    }
    return 0;
}
