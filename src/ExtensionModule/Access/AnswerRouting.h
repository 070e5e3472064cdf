// The way answers come in: the gate every result callable passes, and the containers being called
// back at this moment. A container the access layer gives up is deleted once no call-back of it
// runs: one running on another thread is waited for (as the driver waits for an answer in flight
// before it accepts a removal), one running on the discarding thread itself (a receiver that
// withdraws its own value) deletes it when it returns.
//
// Shared by the access layer and every result callable it hands out, so that it outlives both.
// Its lock is the innermost one of the access layer: taken for a few lines, never held across a
// call into the driver or a receiver, never held while another lock is taken.
#pragma once

#include <atomic>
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

        CallBack StartCallBack(ModbusContainer* apContainer);
        // The owner gives a container up: deleted once its call-backs on other threads have returned
        // (waits for them), or by the call-back running on this thread when that one returns.
        void Discard(ModbusContainer* apContainer);

    private:
        // One entry per call-back running (a call-back may run inside another, on its thread). Only a
        // few run at once: flat lists, searched from the back, allocate nothing once they have grown.
        struct sCalledBack
        {
            const ModbusContainer* mpContainer;
            std::thread::id mThread;
        };

        bool IsCalledBack(const ModbusContainer* apContainer) const;

        // Held for a few lines around the lists, on every answer: a spin lock costs a fraction of a
        // mutex there. A discarding thread that has to wait sleeps on mReturned.
        class SpinLock
        {
        public:
            void lock() noexcept
            {
                while (mLocked.exchange(true, std::memory_order_acquire))
                {
                    std::this_thread::yield();
                }
            }
            void unlock() noexcept { mLocked.store(false, std::memory_order_release); }

        private:
            std::atomic<bool> mLocked{false};
        };

        CallbackGate mGate;
        SpinLock mMutex;
        std::condition_variable_any mReturned;
        // Discarding threads waiting for a call-back to return.
        unsigned mWaiting = 0;
        std::vector<sCalledBack> mCalledBack;
        // Given up while being called back: deleted when its last call-back returns.
        std::vector<const ModbusContainer*> mDiscarded;
    };
} // namespace ExtensionModule
