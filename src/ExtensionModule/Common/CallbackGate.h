// The one way a call-back from another thread (a driver's answer, a backend's reading) reaches its
// owner. The owner shares the gate with every callable it hands out and closes it before it goes:
// after Close() returns, no call is inside on another thread and none can enter any more.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ExtensionModule
{
    class CallbackGate
    {
    public:
        // Held for the length of one call; leaving is its destructor, so an exception leaves too.
        class Pass
        {
        public:
            Pass(Pass&& arOther) noexcept : mpGate(std::exchange(arOther.mpGate, nullptr)) {}
            Pass(const Pass&) = delete;
            Pass& operator=(const Pass&) = delete;
            Pass& operator=(Pass&&) = delete;
            ~Pass()
            {
                if (mpGate != nullptr)
                {
                    mpGate->Leave();
                }
            }

            // false once the gate was closed: the owner must not be reached.
            explicit operator bool() const noexcept { return mpGate != nullptr; }

        private:
            friend class CallbackGate;
            explicit Pass(CallbackGate* apGate) noexcept : mpGate(apGate) {}
            CallbackGate* mpGate;
        };

        CallbackGate() = default;
        CallbackGate(const CallbackGate&) = delete;
        CallbackGate& operator=(const CallbackGate&) = delete;

        Pass Enter()
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            if (mClosed)
            {
                return Pass(nullptr);
            }
            const std::thread::id wSelf = std::this_thread::get_id();
            auto wIt = Find(wSelf);
            if (wIt == mInside.end())
            {
                mInside.emplace_back(wSelf, 1);
            }
            else
            {
                ++wIt->second;
            }
            return Pass(this);
        }

        // Waits for the calls in flight on other threads; the calling thread's own calls (a close
        // from inside a call-back) are not waited for, which would never end.
        void Close()
        {
            std::unique_lock<std::mutex> wLock(mMutex);
            mClosed = true;
            const std::thread::id wSelf = std::this_thread::get_id();
            mIdle.wait(wLock,
                       [this, wSelf] { return mInside.empty() || (mInside.size() == 1 && mInside.front().first == wSelf); });
        }

        bool IsClosed() const
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mClosed;
        }

        // true while the calling thread is inside a call through this gate: what that call is
        // executing must not be deleted before it returns.
        bool IsEnteredByThisThread() const
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return Find(std::this_thread::get_id()) != mInside.end();
        }

    private:
        using tEntries = std::vector<std::pair<std::thread::id, int>>;

        tEntries::iterator Find(std::thread::id aThread)
        {
            return std::find_if(mInside.begin(), mInside.end(),
                                [aThread](const auto& arEntry) { return arEntry.first == aThread; });
        }
        tEntries::const_iterator Find(std::thread::id aThread) const
        {
            return std::find_if(mInside.begin(), mInside.end(),
                                [aThread](const auto& arEntry) { return arEntry.first == aThread; });
        }

        void Leave() noexcept
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            auto wIt = Find(std::this_thread::get_id());
            if (wIt != mInside.end() && --wIt->second == 0)
            {
                mInside.erase(wIt);
                mIdle.notify_all();
            }
        }

        mutable std::mutex mMutex;
        std::condition_variable mIdle;
        bool mClosed = false;
        // Threads inside, with how deep each is (a call-back may call back again on its thread).
        tEntries mInside;
    };
} // namespace ExtensionModule
