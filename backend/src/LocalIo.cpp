// The stand-in's local-I/O registration functions: recorded for inspection.
#include <mutex>

#include "ExtensionModule/ExtensionMI.h"
#include "ExtensionModule/ILocalIoDriver.h"
#include "StandInState.h"

namespace ExtensionModule
{
    ILocalIoDriver::ILocalIoDriver() = default;

    // Keeps the latest pointer and also the whole sequence of calls, null and repeated pointers
    // included. Nothing here deletes the driver.
    void ExtensionMI::SetTheLocalIoDriver(ILocalIoDriver* apDriver)
    {
        StandIn::State& wState = StandIn::GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mpLocalIoDriver = apDriver;
        wState.mLocalIoPublications.push_back(apDriver);
    }

    // An entry with false is appended like one with true; it does not remove the earlier
    // registration, so the list shows the calls in order.
    void ExtensionMI::RegisterProductOnLocalIo(eLocalIoType aType, bool aRegister)
    {
        StandIn::State& wState = StandIn::GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mLocalIoRegistrations.emplace_back(aType, aRegister);
    }
} // namespace ExtensionModule

namespace StandIn
{
    State& GetState()
    {
        // Created on first use, so code that runs during static initialization in another source
        // file also finds it ready.
        static State sState;
        return sState;
    }

    ExtensionModule::ILocalIoDriver* PublishedLocalIoDriver()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        return wState.mpLocalIoDriver;
    }

    // Returns a copy; later publications do not show in it.
    std::vector<ExtensionModule::ILocalIoDriver*> LocalIoDriverPublications()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        return wState.mLocalIoPublications;
    }

    std::vector<std::pair<ExtensionModule::eLocalIoType, bool>> LocalIoRegistrations()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        return wState.mLocalIoRegistrations;
    }

    // Empties both histories but keeps the current driver, so PublishedLocalIoDriver still returns
    // the last one set.
    void ClearLocalIo()
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        wState.mLocalIoRegistrations.clear();
        wState.mLocalIoPublications.clear();
    }

    void SetRawDataObserver(RawDataObserver aObserver)
    {
        State& wState = GetState();
        std::lock_guard<std::mutex> wLock(wState.mMutex);
        // Takes the place of the former observer; an empty one switches observation off.
        wState.mObserver = std::move(aObserver);
    }
} // namespace StandIn
