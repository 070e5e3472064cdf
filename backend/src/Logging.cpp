// The stand-in logger: records every entry for inspection (while recording), optionally echoes it.
#include <iostream>
#include <mutex>
#include <string>

#include "LoggingModule/LoggerManager.h"
#include "StandInBackend.h"
#include "StandInState.h"

namespace
{
    // Echoed texts stay on their line: control bytes are written as \xNN.
    std::string Escaped(const std::string& arText)
    {
        std::string wResult;
        // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and
        // fall below 0x20, so UTF-8 text would be escaped too.
        for (unsigned char wChar : arText)
        {
            if (wChar < 0x20 || wChar == 0x7F)
            {
                static const char scDigits[] = "0123456789ABCDEF";
                // The high digit comes first: a line feed, 0x0A, becomes the four characters \x0A.
                wResult += "\\x";
                wResult += scDigits[wChar >> 4];
                wResult += scDigits[wChar & 0x0F];
            }
            else
            {
                wResult += static_cast<char>(wChar);
            }
        }
        return wResult;
    }

    // Recording and echo are independent: an entry can be echoed without being stored. Both happen
    // under one lock, so echoed lines from several threads do not mix and appear in the order of
    // the stored entries.
    void Record(StandIn::eLogLevel aLevel, LoggingModule::eLogModuleType aModule, const std::string& arOrigin,
                const std::string& arMessage, bool aOriginOnly)
    {
        StandIn::State& wState = StandIn::GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        if (wState.mRecording)
        {
            wState.mLog.push_back({aLevel, static_cast<int>(aModule), arOrigin, arMessage, aOriginOnly});
        }
        if (wState.mLogEcho)
        {
            // Indexed directly by aLevel, so the names must follow the order of the values of
            // eLogLevel, and a new level needs a name here.
            static const char* const scLevels[] = {"ERROR", "WARN", "INFO", "DEBUG"};
            std::cerr << "[" << scLevels[aLevel] << "] " << static_cast<int>(aModule) << " " << Escaped(arOrigin);
            if (!aOriginOnly)
            {
                std::cerr << ": " << Escaped(arMessage);
            }
            std::cerr << "\n";
        }
    }
} // namespace

namespace LoggingModule
{
    void LoggerManager::LogErrorMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage)
    {
        Record(StandIn::LOG_ERROR, aModule, arOrigin, arMessage, false);
    }

    void LoggerManager::LogWarnMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage)
    {
        Record(StandIn::LOG_WARNING, aModule, arOrigin, arMessage, false);
    }

    void LoggerManager::LogInformationMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage)
    {
        Record(StandIn::LOG_INFORMATION, aModule, arOrigin, arMessage, false);
    }

    void LoggerManager::LogDebugMessage(eLogModuleType aModule, const std::string& arOrigin, const std::string& arMessage)
    {
        Record(StandIn::LOG_DEBUG, aModule, arOrigin, arMessage, false);
    }

    // The only entry point without a message. The final true marks the entry as such, which tells
    // it from one whose message is empty and drops the colon from the echo.
    void LoggerManager::LogInformationObjectMethod(eLogModuleType aModule, const std::string& arOrigin)
    {
        Record(StandIn::LOG_INFORMATION, aModule, arOrigin, std::string(), true);
    }
} // namespace LoggingModule

namespace StandIn
{
    // Copies the log under the lock, so the result stays valid after ClearLog or Reset.
    std::vector<LogEntry> LogEntries()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        return wState.mLog;
    }

    void ClearLog()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mLog.clear();
    }

    void SetLogEcho(bool aEcho)
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mLogEcho = aEcho;
    }

    void SetRecording(bool aRecording)
    {
        GetState().mRecording = aRecording;
    }

    // Takes no lock, so TakeUpdate can call it while holding the mutex of a system datum without
    // nesting the state's mutex inside.
    bool IsRecording()
    {
        return GetState().mRecording;
    }

    void SetSystemDataObserver(SystemDataObserver aObserver)
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mSystemDataObserver = std::move(aObserver);
    }

    // Brings back recording and drops logs, histories and both observers in one locked step. The
    // echo setting and the current local I/O driver are left as they are, as are updates already
    // kept by system data objects.
    void Reset()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mLog.clear();
        wState.mLocalIoRegistrations.clear();
        wState.mLocalIoPublications.clear();
        wState.mObserver = nullptr;
        wState.mSystemDataObserver = nullptr;
        wState.mRecording = true;
    }
} // namespace StandIn
