// The one way a call-back from another thread (a driver's answer, a backend's reading) reaches its
// owner. The owner shares the gate with every callable it hands out and closes it before it goes:
// after Close() returns, no call is inside on another thread and none can enter any more.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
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

        // Runs aAction now, or, when the calling thread is inside a call through this gate, once its
        // outermost call has left (also by an exception): how a call deletes what it is executing.
        void AfterCallsOfThisThread(std::function<void()> aAction)
        {
            {
                std::lock_guard<std::mutex> wLock(mMutex);
                const std::thread::id wSelf = std::this_thread::get_id();
                if (Find(wSelf) != mInside.end())
                {
                    mAfterwards.emplace_back(wSelf, std::move(aAction));
                    return;
                }
            }
            aAction();
        }

    private:
        // Threads inside, with how deep each is (a call-back may call back again on its thread).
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

        // What the outermost call left to run goes after the lock is let go. Only a closing thread
        // waits for the calls inside, so a gate still open has no one to wake.
        void Leave() noexcept
        {
            std::vector<std::function<void()>> wAfterwards;
            {
                std::lock_guard<std::mutex> wLock(mMutex);
                const std::thread::id wSelf = std::this_thread::get_id();
                auto wIt = Find(wSelf);
                if (wIt == mInside.end() || --wIt->second != 0)
                {
                    return;
                }
                mInside.erase(wIt);
                if (!mAfterwards.empty())
                {
                    TakeAfterwardsOf(wSelf, wAfterwards);
                }
                if (mClosed)
                {
                    mIdle.notify_all();
                }
            }
            for (std::function<void()>& wrAction : wAfterwards)
            {
                wrAction();
            }
        }

        // Moves the actions aThread left into arActions, in the order they were left.
        void TakeAfterwardsOf(std::thread::id aThread, std::vector<std::function<void()>>& arActions)
        {
            auto wKept = mAfterwards.begin();
            for (auto wIt = mAfterwards.begin(); wIt != mAfterwards.end(); ++wIt)
            {
                if (wIt->first == aThread)
                {
                    arActions.push_back(std::move(wIt->second));
                }
                else
                {
                    if (wKept != wIt)
                    {
                        *wKept = std::move(*wIt);
                    }
                    ++wKept;
                }
            }
            mAfterwards.erase(wKept, mAfterwards.end());
        }

        mutable std::mutex mMutex;
        std::condition_variable mIdle;
        bool mClosed = false;
        tEntries mInside;
        // Actions left by calls inside, with the thread whose outermost call runs them.
        std::vector<std::pair<std::thread::id, std::function<void()>>> mAfterwards;
    };
} // namespace ExtensionModule
