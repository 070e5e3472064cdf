// Result codes of fieldbus-driver operations and the direct-access operations.
#pragma once

#include <cstdint>

namespace ExtensionModule
{
    enum eDirectOperation
    {
        DIRECT_READ_REGISTER = 0,
        DIRECT_WRITE_REGISTER = 1
    };
    // Fixed numbers: the backend is built against them.
    static_assert(DIRECT_READ_REGISTER == 0 && DIRECT_WRITE_REGISTER == 1);

    enum class eFieldbusErrorType : std::int32_t
    {
        NO_ERROR = 0,
        CONNECTION_NOT_OPEN = 1,
        OPEN_GROUP_ERROR = 2,
        ADPU_SEND_ERROR = 3,
        FD_SELECT_ERROR = 4,
        EIB_POLL_ERROR = 5,
        TIMEOUT_ERROR = 6,
        FRAME_ERROR = 7,
        NORMAL = 8,
        FATCH = 9,
        BAD_PARAMETERS = 10,
        UNINITIALIZED_FIELDBUS = 11,
        DRIVER_ERROR = 12,
        NOT_SUPPORTED = 13
    };
    // Fixed numbers: the backend and the drivers are built against them.
    static_assert(static_cast<int>(eFieldbusErrorType::NO_ERROR) == 0);
    static_assert(static_cast<int>(eFieldbusErrorType::TIMEOUT_ERROR) == 6);
    static_assert(static_cast<int>(eFieldbusErrorType::BAD_PARAMETERS) == 10);
    static_assert(static_cast<int>(eFieldbusErrorType::NOT_SUPPORTED) == 13);
} // namespace ExtensionModule
