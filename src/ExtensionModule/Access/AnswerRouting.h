// The way answers come in: the gate every result callable passes, and the containers being called
// back at this moment. A container the access layer gives up is deleted once no call-back of it
// runs: at once when none does, otherwise by the last of its call-backs when it returns, on
// whichever thread that is. Nobody waits for that under a lock.
//
// A container about to be withdrawn from the driver has its call-backs stopped first: one that
// starts from then on reaches no receiver, so that the driver, which waits for an answer in flight
// before it accepts a withdrawal, never waits for a receiver.
//
// Shared by the access layer and every result callable it hands out, so that it outlives both.
// Its mutex is the innermost lock of the access layer (VormModbusRtu.h).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ExtensionModule/Common/CallbackGate.h"

namespace ExtensionModule
{
    class ModbusContainer;

    class AnswerRouting
    {
    public:
        // Marks one container as being called back for its own lifetime; the mark of the last one
        // out deletes the container when it was discarded meanwhile. Leaving is its destructor,
        // so an exception from a receiver leaves too.
        class CallBack
        {
        public:
            CallBack() noexcept = default;
            CallBack(CallBack&& arOther) noexcept;
            CallBack& operator=(CallBack&& arOther) noexcept;
            CallBack(const CallBack&) = delete;
            CallBack& operator=(const CallBack&) = delete;
            ~CallBack();
            // false for a default-constructed mark, which marks nothing.
            explicit operator bool() const noexcept { return mpRouting != nullptr; }

        private:
            friend class AnswerRouting;
            CallBack(AnswerRouting* apRouting, ModbusContainer* apContainer) noexcept;
            void Leave() noexcept;
            AnswerRouting* mpRouting = nullptr;
            ModbusContainer* mpContainer = nullptr;
        };

        AnswerRouting() = default;
        AnswerRouting(const AnswerRouting&) = delete;
        AnswerRouting& operator=(const AnswerRouting&) = delete;

        // The pass of one answer; empty once the owner closed the gate.
        CallbackGate::Pass Enter() { return mGate.Enter(); }
        // From now on no answer reaches the owner; waits for those inside on other threads.
        void Close() { mGate.Close(); }
        bool IsClosed() const { return mGate.IsClosed(); }

        // An empty mark, and nothing to deliver, when the container's call-backs are stopped.
        CallBack StartCallBack(ModbusContainer* apContainer);
        // The owner gives a container up: deleted now when no call-back of it runs, otherwise by the
        // last one when it returns. Never waits. Its stops go with it. Return value: true when a
        // call-back of it runs on another thread, which the owner may let finish with
        // WaitForOtherThreads once it holds no lock.
        bool Discard(ModbusContainer* apContainer);

        // Stops the container's call-backs (for this thread's withdrawal of it); true when one of them
        // runs on another thread now, which WaitForOtherThreads then lets finish.
        bool StopCallBacks(const ModbusContainer* apContainer);
        // Undoes this thread's stop: the container is served again, or stays with the driver.
        void ResumeCallBacks(const ModbusContainer* apContainer);
        // Returns once no call-back of the container runs on another thread. Called holding no lock.
        void WaitForOtherThreads(const ModbusContainer* apContainer);

    private:
        // One entry per call-back running (a call-back may run inside another, on its thread). Only a
        // few run at once: flat lists, searched from the back, allocate nothing once they have grown.
        struct sCalledBack
        {
            const ModbusContainer* mpContainer;
            std::thread::id mThread;
        };

        bool IsCalledBack(const ModbusContainer* apContainer) const;
        bool IsCalledBackOnOtherThread(const ModbusContainer* apContainer) const;

        CallbackGate mGate;
        std::mutex mMutex;
        std::condition_variable mReturned;
        // Withdrawing threads waiting for a call-back on another thread to return.
        unsigned mWaiting = 0;
        std::vector<sCalledBack> mCalledBack;
        // Given up while being called back: deleted when its last call-back returns.
        std::vector<const ModbusContainer*> mDiscarded;
        // Containers whose call-backs are stopped, with the withdrawing thread.
        std::vector<sCalledBack> mStopped;
    };
} // namespace ExtensionModule
