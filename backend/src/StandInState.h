// Process-wide state of the stand-in backend.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "StandInBackend.h"
#include "StandInObjects.h"

namespace StandIn
{
    // Holds the log, the local I/O driver records and the observers in one struct that GetState()
    // hands out by reference, so changes made through it persist. Being atomic, mRecording can be
    // read without taking mMutex.
    struct State
    {
        std::mutex mMutex;
        std::vector<LogEntry> mLog;
        bool mLogEcho = false;
        ExtensionModule::ILocalIoDriver* mpLocalIoDriver = nullptr;
        std::vector<ExtensionModule::ILocalIoDriver*> mLocalIoPublications;
        std::vector<std::pair<ExtensionModule::eLocalIoType, bool>> mLocalIoRegistrations;
        RawDataObserver mObserver;
        SystemDataObserver mSystemDataObserver;
        std::atomic<bool> mRecording{true};
    };

    State& GetState();
} // namespace StandIn
