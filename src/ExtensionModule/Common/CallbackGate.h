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
                mInside.push_back(sEntry{wSelf, 1, {}});
            }
            else
            {
                ++wIt->mDepth;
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
                       [this, wSelf] { return mInside.empty() || (mInside.size() == 1 && mInside.front().mThread == wSelf); });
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
                auto wIt = Find(std::this_thread::get_id());
                if (wIt != mInside.end())
                {
                    wIt->mAfterwards.push_back(std::move(aAction));
                    return;
                }
            }
            aAction();
        }

    private:
        // A thread inside, how deep (a call-back may call back again on its thread), and what runs
        // when its outermost call leaves.
        struct sEntry
        {
            std::thread::id mThread;
            int mDepth;
            std::vector<std::function<void()>> mAfterwards;
        };
        using tEntries = std::vector<sEntry>;

        tEntries::iterator Find(std::thread::id aThread)
        {
            return std::find_if(mInside.begin(), mInside.end(),
                                [aThread](const sEntry& arEntry) { return arEntry.mThread == aThread; });
        }
        tEntries::const_iterator Find(std::thread::id aThread) const
        {
            return std::find_if(mInside.begin(), mInside.end(),
                                [aThread](const sEntry& arEntry) { return arEntry.mThread == aThread; });
        }

        // What the outermost call left to run goes after the lock is let go.
        void Leave() noexcept
        {
            std::vector<std::function<void()>> wAfterwards;
            {
                std::lock_guard<std::mutex> wLock(mMutex);
                auto wIt = Find(std::this_thread::get_id());
                if (wIt != mInside.end() && --wIt->mDepth == 0)
                {
                    wAfterwards.swap(wIt->mAfterwards);
                    mInside.erase(wIt);
                    mIdle.notify_all();
                }
            }
            for (std::function<void()>& wrAction : wAfterwards)
            {
                wrAction();
            }
        }

        mutable std::mutex mMutex;
        std::condition_variable mIdle;
        bool mClosed = false;
        tEntries mInside;
    };
} // namespace ExtensionModule
