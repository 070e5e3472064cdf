// The backend's logger, as the plug-ins call it.
#pragma once

#include <string>

#include "UtilitiesModule/BackendApi.h"

namespace LoggingModule
{
    enum eLogModuleType
    {
        LOG_MODULE_EXTENSION = 7,
        LOG_MODULE_PRODUCT = 9
    };
    // Fixed numbers: the backend is built against them.
    static_assert(LOG_MODULE_EXTENSION == 7 && LOG_MODULE_PRODUCT == 9);

    // Every operation records one entry: module number, origin ("<mangled pointer type>::<operation>")
    // and message text. Return value: none. Errors: none reported to the caller.
    class OVEL_BACKEND_API LoggerManager
    {
    public:
        static void LogErrorMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage);
        static void LogWarnMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage);
        static void LogInformationMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage);
        static void LogDebugMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage);
        // Marks the entry of an operation: origin only, at information level.
        static void LogInformationObjectMethod(eLogModuleType aModule, const std::string& arOrigin);
    };
} // namespace LoggingModule
