// A scripted Modbus RTU driver for tests.
#include "ScriptedModbusDriver.h"

#include <string>

#include "Bounded.h"
#include "DriverAnswer.h"

namespace TestSupport
{
    using namespace ExtensionModule;

    // Plays the driver's side for the access layer: Request files, withdraws or refuses
    // containers, and Answer delivers a result on whichever thread the test calls it from. One
    // mutex guards the tables, but it is released while the request hook and the container's
    // call-back run, so both may call the driver again. mInFlight links the two paths: a removal
    // or a second answer for a container waits until its current delivery has ended. Containers in
    // mLive are borrowed, while those in mTimeSync are owned.
    ScriptedModbusDriver::ScriptedModbusDriver(std::string aName) : mName(std::move(aName)) {}

    ScriptedModbusDriver::~ScriptedModbusDriver() = default;

    // Takes the 1-based number that Request gives the call. Entries are kept after use, which is
    // harmless since numbers never repeat; a number already passed has no effect.
    void ScriptedModbusDriver::RefuseCall(int aCallNumber, ErrorType aError)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mRefusedCalls[aCallNumber] = aError;
    }

    void ScriptedModbusDriver::RefuseNextCall(ErrorType aError)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        // After three calls this refuses the fourth, whichever thread makes it. Inside a request
        // hook the current call is already counted, so the one after it is refused.
        mRefusedCalls[mCallCount + 1] = aError;
    }

    void ScriptedModbusDriver::RefuseAll(bool aRefuse, ErrorType aError)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mRefuseAll = aRefuse;
        // An error set for a particular call number takes precedence over this one.
        mRefuseAllError = aError;
    }

    // Request copies the hook when it starts, so a call already past that point still runs the
    // previous one.
    void ScriptedModbusDriver::SetRequestHook(std::function<void(int)> aHook)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mRequestHook = std::move(aHook);
    }

    // The recorded container pointers may outlive their containers; compare them, but read the
    // request's details from the recorded parameters.
    std::vector<ScriptedModbusDriver::sCall> ScriptedModbusDriver::Calls() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mCalls;
    }

    int ScriptedModbusDriver::CallCount() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mCallCount;
    }

    std::vector<std::uint64_t> ScriptedModbusDriver::LiveIds() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        std::vector<std::uint64_t> wIds;
        for (const auto& wEntry : mLive)
        {
            wIds.push_back(wEntry.first);
        }
        return wIds;
    }

    // The lock ends with the return, so the caller must make sure that the request is not
    // withdrawn and deleted while it uses the pointer.
    ModbusContainer* ScriptedModbusDriver::LiveContainer(std::uint64_t aId) const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        auto wIt = mLive.find(aId);
        return wIt == mLive.end() ? nullptr : wIt->second;
    }

    std::map<std::uint64_t, ModbusContainer*> ScriptedModbusDriver::LiveRequests() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mLive;
    }

    // Only addresses are compared; the container is not read.
    bool ScriptedModbusDriver::IsLive(const IContainer* apContainer) const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        for (const auto& wEntry : mLive)
        {
            if (wEntry.second == apContainer)
            {
                return true;
            }
        }
        return false;
    }

    // Counts the accepted broadcasts so far; a removal of the broadcast does not lower it.
    int ScriptedModbusDriver::TimeSyncCount() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return static_cast<int>(mTimeSync.size());
    }

    std::uint64_t ScriptedModbusDriver::NextIdLocked()
    {
        // Unique among live requests, never 0, within 16 bits.
        do
        {
            // Runs from 1 to 65535 and then starts again: 65535 % 65535 + 1 is 1. Identifiers
            // still live are skipped, so at least one must be free for the loop to end.
            mLastId = mLastId % 0xFFFF + 1;
        } while (mLive.count(mLastId) > 0);
        return mLastId;
    }

    // An answer leaves the request live, so one identifier can be answered repeatedly, as a cyclic
    // read needs. A receiver must not answer the container it is being called for: it would wait
    // for its own delivery until WaitUntil aborts.
    bool ScriptedModbusDriver::Answer(std::uint64_t aId, ErrorType aError, const std::vector<std::uint8_t>& arBytes)
    {
        ModbusContainer* wpContainer = nullptr;
        {
            std::unique_lock<std::mutex> wLock(mMutex);
            auto wIt = mLive.find(aId);
            if (wIt == mLive.end())
            {
                return false;
            }
            wpContainer = wIt->second;
            // One answer at a time per container, as a polling line would give them.
            WaitUntil(mAnswerDone, wLock, "the end of the answer in flight before another one",
                      [&] { return mInFlight.count(wpContainer) == 0; });
            // The wait released the mutex, so the request may have been withdrawn, or its
            // identifier given to another container. Testing count first keeps the index operator
            // from inserting an empty entry.
            if (mLive.count(aId) == 0 || mLive[aId] != wpContainer)
            {
                return false;
            }
            // Entered under the same lock as the check above, so a removal either came first and
            // was noticed or finds this entry and waits. The thread identifier lets a removal from
            // inside the call-back pass.
            mInFlight[wpContainer] = std::this_thread::get_id();
        }
        // The answer ends also when a receiver throws: the exception goes on to the caller, as it
        // would reach the driver's thread.
        struct sAnswerEnd
        {
            ScriptedModbusDriver& mrDriver;
            ExtensionModule::ModbusContainer* mpContainer;
            ~sAnswerEnd()
            {
                {
                    // Erasing under the mutex keeps a waiter from missing the change between
                    // testing its condition and going to sleep.
                    std::lock_guard<std::mutex> wLock(mrDriver.mMutex);
                    mrDriver.mInFlight.erase(mpContainer);
                }
                // Waiters for different containers share this condition variable, so all are woken
                // and each tests its own container.
                mrDriver.mAnswerDone.notify_all();
            }
        } wEnd{*this, wpContainer};
        // Stored as a driver built apart stores it, without the plug-ins' SetResults.
        StandIn::StoreAnswer(*wpContainer, aError, arBytes);
        // The container may be withdrawn from inside its call-back and deleted once it returns:
        // only its address is used after this.
        wpContainer->ResultCallback();
        return true;
    }

    // The length is read under the lock, but arFill runs without it. If the request is withdrawn
    // in between, Answer finds that out and returns false.
    bool ScriptedModbusDriver::AnswerWithRegisters(std::uint64_t aId, const std::function<std::uint16_t(std::uint16_t)>& arFill)
    {
        std::string wLength = "1";
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            auto wIt = mLive.find(aId);
            if (wIt == mLive.end())
            {
                return false;
            }
            wIt->second->GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_LENGTH, wLength);
        }
        std::vector<std::uint8_t> wBytes;
        const unsigned long wCount = std::stoul(wLength);
        for (unsigned long wIndex = 0; wIndex < wCount; ++wIndex)
        {
            const std::uint16_t wRegister = arFill(static_cast<std::uint16_t>(wIndex));
            // High byte first, as Modbus sends registers: 0x1234 becomes 0x12, 0x34, and a length
            // of 2 gives four bytes.
            wBytes.push_back(static_cast<std::uint8_t>(wRegister >> 8));
            wBytes.push_back(static_cast<std::uint8_t>(wRegister & 0xFF));
        }
        return Answer(aId, ErrorType::NO_ERROR, wBytes);
    }

    const ScriptedModbusDriver::ErrorType ScriptedModbusDriver::Request(IContainer* apRequest)
    {
        std::function<void(int)> wHook;
        int wNumber;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            // The number and the hook are taken together, then the lock is dropped so that the
            // hook may block or call the driver. Another call can overtake this one meanwhile, so
            // mCalls need not be in order of mNumber.
            wNumber = ++mCallCount;
            wHook = mRequestHook;
        }
        if (wHook)
        {
            wHook(wNumber);
        }

        std::unique_lock<std::mutex> wLock(mMutex);
        sCall wCall{wNumber, apRequest, false, MODBUS_REQ_DIAG_READ, {}, 0, ErrorType::NO_ERROR};
        auto* wpModbus = dynamic_cast<ModbusContainer*>(apRequest);
        // Checked before the refusals, so such a container gets NOT_SUPPORTED even when its call
        // number is scripted with another error. The recorded type means nothing while mIsModbus
        // is false.
        if (wpModbus == nullptr)
        {
            wCall.mResult = ErrorType::NOT_SUPPORTED;
            mCalls.push_back(wCall);
            return wCall.mResult;
        }
        wCall.mIsModbus = true;
        wCall.mType = wpModbus->GetContainerRequestType();
        // Copied now, because the container may be changed or deleted before a test looks at the
        // record.
        for (auto wKind : wpModbus->GetRequestParameterList())
        {
            std::string wValue;
            wpModbus->GetRequestParameterValue(wKind, wValue);
            wCall.mParameters[wKind] = wValue;
        }

        auto wRefused = mRefusedCalls.find(wNumber);
        // A refusal leaves before any table changes: a refused removal keeps its request live, and
        // a refused broadcast container is not taken over.
        if (mRefuseAll || wRefused != mRefusedCalls.end())
        {
            wCall.mResult = wRefused != mRefusedCalls.end() ? wRefused->second : mRefuseAllError;
            mCalls.push_back(wCall);
            return wCall.mResult;
        }

        switch (wCall.mType)
        {
        case MODBUS_REQ_REMOVE: {
            // Removal goes by the container's address, not by the identifier it carries.
            auto wIt = mLive.begin();
            while (wIt != mLive.end() && wIt->second != wpModbus)
            {
                ++wIt;
            }
            if (wIt == mLive.end())
            {
                wCall.mResult = ErrorType::BAD_PARAMETERS;
                break;
            }
            wCall.mId = wIt->first;
            // Erased before the wait, so an answer queued for the same container finds it gone and
            // returns false instead of starting another delivery.
            mLive.erase(wIt);
            // An accepted removal guarantees no later call-back: wait for an answer in flight,
            // unless it is being delivered on this very thread.
            WaitUntil(mAnswerDone, wLock, "the end of the answer in flight before a withdrawal", [&] {
                auto wFlight = mInFlight.find(wpModbus);
                return wFlight == mInFlight.end() || wFlight->second == std::this_thread::get_id();
            });
            break;
        }
        case MODBUS_REQ_BROADCAST_TIME_SYNC:
            // The driver keeps the broadcast container; the access layer keeps no pointer to it.
            mTimeSync.emplace_back(wpModbus);
            break;
        case MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC:
            break;
        default:
            // Any other type becomes a live request. The identifier is written into the container
            // before Request returns, so the caller can read it from there.
            wCall.mId = NextIdLocked();
            wpModbus->SetFieldbusRequestId(wCall.mId);
            mLive[wCall.mId] = wpModbus;
            break;
        }
        // A removal is recorded only after its wait, so calls from other threads may be listed
        // before it.
        mCalls.push_back(wCall);
        return wCall.mResult;
    }

    const std::string ScriptedModbusDriver::GetName() const
    {
        return mName;
    }
    const std::string ScriptedModbusDriver::GetVersion() const
    {
        return "test";
    }
    const int ScriptedModbusDriver::GetActiveRequestNumber()
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return static_cast<int>(mLive.size());
    }
} // namespace TestSupport
