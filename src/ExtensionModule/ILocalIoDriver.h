// The input side of the local-I/O driver: the backend reports readings through it.
#pragma once

#include <cstdint>
#include <string>

#include "UtilitiesModule/BackendApi.h"

namespace ExtensionModule
{
    enum class eLocalIoType : std::int32_t
    {
        LOCALIO_NONE = 0,
        LOCALIO_DIGITAL_INPUT_PULSE1 = 1,
        LOCALIO_DIGITAL_INPUT_PULSE2 = 2,
        LOCALIO_DIGITAL_INPUT_STATUS1 = 3,
        LOCALIO_DIGITAL_INPUT_STATUS2 = 4,
        LOCALIO_ANALOG_INPUT1 = 5,
        LOCALIO_ANALOG_INPUT2 = 6,
        LOCALIO_TEMPERATURE_INTERNAL = 7,
        LOCALIO_TEMPERATURE_PT100 = 8
    };
    // Fixed numbers: the backend is built against them, and a local-I/O product's "address" setting holds them.
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_NONE) == 0);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1) == 1);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2) == 2);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1) == 3);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2) == 4);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_ANALOG_INPUT1) == 5);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_ANALOG_INPUT2) == 6);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL) == 7);
    static_assert(static_cast<int>(eLocalIoType::LOCALIO_TEMPERATURE_PT100) == 8);

    class OVEL_BACKEND_API ILocalIoDriver
    {
    public:
        ILocalIoDriver(); // defined by the backend
        virtual ~ILocalIoDriver() {}

        // A pulse, analog or temperature reading, as the text of a number.
        virtual void UpdateLocalInput(eLocalIoType aLocalIoType, const std::string& arValueString) = 0;
        // A status reading.
        virtual void UpdateLocalInput(eLocalIoType aLocalIoType, bool aValueBool) = 0;
    };
} // namespace ExtensionModule
