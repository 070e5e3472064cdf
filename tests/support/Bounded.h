// Bounded waits for tests: work that may block in a regression runs on its own thread, and the test
// fails (and the process ends) when it has not finished in time, instead of stalling the suite; a
// condition another thread brings about is polled for a bounded time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport
{
    const std::chrono::seconds gcBound(10);

    // Runs aWork and returns once it has finished; when it has not after aBound, reports what was
    // waited for and aborts, since the blocked thread cannot be recovered.
    inline void FinishWithin(const std::string& arWhat, const std::function<void()>& arWork,
                             std::chrono::milliseconds aBound = gcBound)
    {
        std::promise<void> wDone;
        std::future<void> wFinished = wDone.get_future();
        std::thread wWorker([&arWork, &wDone] {
            try
            {
                arWork();
                wDone.set_value();
            }
            catch (...)
            {
                wDone.set_exception(std::current_exception());
            }
        });
        if (wFinished.wait_for(aBound) != std::future_status::ready)
        {
            ADD_FAILURE() << arWhat << " did not finish within " << aBound.count() << " ms";
            std::fflush(stdout);
            std::abort();
        }
        wWorker.join();
        wFinished.get();
    }

    // Polls arCondition until it holds or aBound has passed. Return value: whether it holds (the
    // caller asserts it, so that a condition that never comes fails the test).
    inline bool Eventually(const std::function<bool()>& arCondition, std::chrono::milliseconds aBound = gcBound)
    {
        const auto wDeadline = std::chrono::steady_clock::now() + aBound;
        while (!arCondition())
        {
            if (std::chrono::steady_clock::now() >= wDeadline)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits on arChanged (arLock held) until arCondition holds; when it does not after aBound,
    // reports what was waited for and aborts: a double that waits as a driver does must not turn
    // a regression into a stalled suite.
    template <typename Condition>
    void WaitUntil(std::condition_variable& arChanged, std::unique_lock<std::mutex>& arLock, const char* apWhat,
                   Condition aCondition, std::chrono::milliseconds aBound = gcBound)
    {
        if (!arChanged.wait_for(arLock, aBound, aCondition))
        {
            // Without GoogleTest's reporting: the fuzz targets drive the scripted driver too.
            std::fflush(stdout);
            std::fprintf(stderr, "%s did not come within %lld ms\n", apWhat, static_cast<long long>(aBound.count()));
            std::abort();
        }
    }
} // namespace TestSupport
