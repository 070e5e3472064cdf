// What the stand-in backend lets tests and the host see and steer: the recorded log,
// the local-I/O registrations and the published input interface.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/ILocalIoDriver.h"
#include "LoggingModule/LoggerManager.h"
#include "UtilitiesModule/BackendApi.h"

namespace ProductModule
{
    class VirtualProduct;
}

namespace StandIn
{
    enum eLogLevel
    {
        LOG_ERROR,
        LOG_WARNING,
        LOG_INFORMATION,
        LOG_DEBUG
    };

    struct LogEntry
    {
        eLogLevel mLevel;
        int mModule;
        std::string mOrigin;
        std::string mText; // empty for an operation-entry mark
        bool mOriginOnly;
    };

    // Recorded log entries, oldest first.
    OVEL_BACKEND_API std::vector<LogEntry> LogEntries();
    OVEL_BACKEND_API void ClearLog();
    // Echoes every entry to stderr as it is recorded.
    OVEL_BACKEND_API void SetLogEcho(bool aEcho);

    // The input interface last published with ExtensionMI::SetTheLocalIoDriver (null when withdrawn).
    OVEL_BACKEND_API ExtensionModule::ILocalIoDriver* PublishedLocalIoDriver();
    OVEL_BACKEND_API std::vector<ExtensionModule::ILocalIoDriver*> LocalIoDriverPublications();
    // Every ExtensionMI::RegisterProductOnLocalIo call, in order.
    OVEL_BACKEND_API std::vector<std::pair<ExtensionModule::eLocalIoType, bool>> LocalIoRegistrations();
    OVEL_BACKEND_API void ClearLocalIo();

    // Called for every raw datum a product hands to its base's default receivers.
    using RawDataObserver =
        std::function<void(ProductModule::VirtualProduct&, const CoreModule::RawData&, CoreModule::eSystemDataType)>;
    OVEL_BACKEND_API void SetRawDataObserver(RawDataObserver aObserver);

    // Whether log entries and system data updates are kept for inspection: on by default, as
    // tests need. Off (a long-running host), no log entry is kept (echoing goes on) and a system
    // datum keeps only its latest update, so that memory stays flat however long a run lasts.
    OVEL_BACKEND_API void SetRecording(bool aRecording);
    OVEL_BACKEND_API bool IsRecording();

    // Clears log, local-I/O records and observers; recording is on again.
    OVEL_BACKEND_API void Reset();
} // namespace StandIn
