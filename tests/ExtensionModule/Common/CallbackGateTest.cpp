/*
 * Drives a CallbackGate from one and several threads and checks three promises: no call gets in
 * once the gate is closed, Close returns only after calls on other threads have left, and an
 * action left through AfterCallsOfThisThread runs when the leaving thread is outside its calls. A
 * call is the lifetime of the Pass that Enter returns, so scopes and stack unwinding decide when
 * it ends. Promises and futures put the threads in a known order, and waits on them are bounded by
 * gcBound so that a stuck gate shows as a failed expectation.
 */
#include "ExtensionModule/Common/CallbackGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Bounded.h"

namespace ExtensionModule
{
    namespace
    {
        using TestSupport::gcBound;
        // An observation window: a close that waits too little can go unseen, never fail spuriously.
        constexpr std::chrono::milliseconds gcQuiet{50};

        // Whether the calling thread is inside a call through the gate: an action it leaves then waits.
        bool InsideACall(CallbackGate& arGate)
        {
            // The flag is shared because the action can outlive this function: when the thread is
            // inside a call, it runs later, as the outermost Pass goes, and would then write to a
            // dead local.
            const std::shared_ptr<bool> wpRan = std::make_shared<bool>(false);
            arGate.AfterCallsOfThisThread([wpRan] { *wpRan = true; });
            // Read straight after the action was handed over: already true means it ran at once,
            // so the thread is outside; still false means it was put off, so the thread is inside.
            return !*wpRan;
        }

        TEST(CallbackGateTest, LetsCallsThroughUntilClosed)
        {
            CallbackGate wGate;
            {
                CallbackGate::Pass wPass = wGate.Enter();
                EXPECT_TRUE(wPass);
                EXPECT_TRUE(InsideACall(wGate));
            }
            EXPECT_FALSE(InsideACall(wGate));
            wGate.Close();
            EXPECT_TRUE(wGate.IsClosed());
            // Enter on a closed gate still returns a Pass, but one that tests false. Holding it
            // does not count as being inside, which the last expectation confirms while wLate is
            // still alive.
            CallbackGate::Pass wLate = wGate.Enter();
            EXPECT_FALSE(wLate);
            EXPECT_FALSE(InsideACall(wGate));
        }

        TEST(CallbackGateTest, CloseWaitsForACallInFlightOnAnotherThread)
        {
            CallbackGate wGate;
            std::promise<void> wEntered;
            std::promise<void> wRelease;
            std::shared_future<void> wReleased = wRelease.get_future().share();
            std::thread wCaller([&] {
                CallbackGate::Pass wPass = wGate.Enter();
                wEntered.set_value();
                wReleased.wait_for(gcBound);
            });
            // Close may start only once the caller is known to be inside. Otherwise it could find
            // an empty gate and return at once, and the caller would be refused.
            ASSERT_EQ(wEntered.get_future().wait_for(gcBound), std::future_status::ready);
            std::future<void> wClosed = std::async(std::launch::async, [&] { wGate.Close(); });
            EXPECT_EQ(wClosed.wait_for(gcQuiet), std::future_status::timeout) << "closed while a call was inside";
            // Close has to refuse newcomers before it waits for the calls inside; if it did so
            // afterwards, a steady flow of new calls could hold it up for ever.
            EXPECT_FALSE(wGate.Enter()) << "a new call entered a closing gate";
            wRelease.set_value();
            EXPECT_EQ(wClosed.wait_for(gcBound), std::future_status::ready);
            wCaller.join();
        }

        TEST(CallbackGateTest, CloseFromInsideACallDoesNotWaitForItself)
        {
            CallbackGate wGate;
            std::future<bool> wDone = std::async(std::launch::async, [&] {
                CallbackGate::Pass wOuter = wGate.Enter();
                // Two nested passes on one thread: Close must leave out both of this thread's
                // levels, not just one, or it would wait for a Pass that cannot go before Close
                // returns.
                CallbackGate::Pass wInner = wGate.Enter();
                wGate.Close();
                // Both passes are still held here, so the thread counts as inside although the
                // gate is closed. The action left by this probe runs when they are destroyed on
                // return.
                return InsideACall(wGate);
            });
            ASSERT_EQ(wDone.wait_for(gcBound), std::future_status::ready) << "a close from inside a call waited for itself";
            EXPECT_TRUE(wDone.get());
            EXPECT_FALSE(InsideACall(wGate));
        }

        TEST(CallbackGateTest, AThrowingCallLeavesTheGate)
        {
            CallbackGate wGate;
            std::thread wCaller([&] {
                try
                {
                    // No code releases the pass by hand; unwinding destroys it before the handler
                    // is entered.
                    CallbackGate::Pass wPass = wGate.Enter();
                    throw std::runtime_error("receiver failed");
                }
                catch (const std::runtime_error&)
                {
                }
            });
            // The call is over once the thread is joined, so a Close that still waits can only be
            // waiting for a pass that was not given back.
            wCaller.join();
            std::future<void> wClosed = std::async(std::launch::async, [&] { wGate.Close(); });
            EXPECT_EQ(wClosed.wait_for(gcBound), std::future_status::ready) << "the thrown call stayed inside";
        }

        TEST(CallbackGateTest, WhatACallLeavesToRunWaitsForItsOutermostCallAlsoOnAnException)
        {
            CallbackGate wGate;
            int wRuns = 0;
            wGate.AfterCallsOfThisThread([&wRuns] { ++wRuns; });
            EXPECT_EQ(wRuns, 1) << "outside every call it runs at once";
            try
            {
                CallbackGate::Pass wOuter = wGate.Enter();
                {
                    CallbackGate::Pass wInner = wGate.Enter();
                    // Left at depth two. The end of the inner block brings the depth to one, which
                    // must not run it; unwinding wOuter brings it to zero and takes wRuns from 1
                    // to 2.
                    wGate.AfterCallsOfThisThread([&wRuns] { ++wRuns; });
                }
                EXPECT_EQ(wRuns, 1) << "ran before the outermost call left";
                throw std::runtime_error("receiver failed");
            }
            catch (const std::runtime_error&)
            {
            }
            EXPECT_EQ(wRuns, 2);
            // A call on another thread is not this thread's: its action runs at once.
            CallbackGate::Pass wHere = wGate.Enter();
            // The main thread is inside through wHere, the new one is not. Joining before the
            // check also makes the plain int sound to read here.
            std::thread([&] { wGate.AfterCallsOfThisThread([&wRuns] { ++wRuns; }); }).join();
            EXPECT_EQ(wRuns, 3);
        }

        // Two threads inside at once, each leaving an action: each runs when its own thread leaves,
        // not when the other does.
        TEST(CallbackGateTest, WhatACallLeavesRunsOnlyWhenItsOwnThreadLeaves)
        {
            CallbackGate wGate;
            std::atomic<int> wFirstRuns{0};
            std::atomic<int> wSecondRuns{0};
            std::promise<void> wSecondLeft;
            std::promise<void> wRelease;
            std::shared_future<void> wReleased = wRelease.get_future().share();
            std::promise<void> wFirstLeft;
            std::thread wFirst([&] {
                {
                    CallbackGate::Pass wPass = wGate.Enter();
                    wGate.AfterCallsOfThisThread([&wFirstRuns] { ++wFirstRuns; });
                    wReleased.wait_for(gcBound);
                }
                // Set after the inner block has closed, so a ready future means that the pass is
                // gone and its action has had its chance to run.
                wFirstLeft.set_value();
            });
            std::thread wSecond([&] {
                {
                    CallbackGate::Pass wPass = wGate.Enter();
                    wGate.AfterCallsOfThisThread([&wSecondRuns] { ++wSecondRuns; });
                }
                wSecondLeft.set_value();
            });
            ASSERT_EQ(wSecondLeft.get_future().wait_for(gcBound), std::future_status::ready);
            EXPECT_EQ(wSecondRuns.load(), 1);
            EXPECT_EQ(wFirstRuns.load(), 0) << "ran while its thread was still inside";
            wRelease.set_value();
            ASSERT_EQ(wFirstLeft.get_future().wait_for(gcBound), std::future_status::ready);
            EXPECT_EQ(wFirstRuns.load(), 1);
            EXPECT_EQ(wSecondRuns.load(), 1);
            wFirst.join();
            wSecond.join();
        }

        TEST(CallbackGateTest, ConcurrentCallsNeverRunAfterClose)
        {
            CallbackGate wGate;
            std::atomic<bool> wClosed{false};
            std::atomic<int> wLateCalls{0};
            std::atomic<int> wCalls{0};
            std::vector<std::thread> wCallers;
            for (int wThread = 0; wThread < 4; ++wThread)
            {
                wCallers.emplace_back([&] {
                    for (int wCall = 0; wCall < 20000; ++wCall)
                    {
                        // The pass lives to the end of the if body, so the flag below is read
                        // while the call is still inside.
                        if (CallbackGate::Pass wPass = wGate.Enter())
                        {
                            ++wCalls;
                            if (wClosed.load())
                            {
                                ++wLateCalls;
                            }
                        }
                    }
                });
            }
            // Waits until calls are really flowing, so that the close meets busy threads: 100 of
            // at most 80000 calls.
            while (wCalls.load() < 100)
            {
                std::this_thread::yield();
            }
            wGate.Close();
            // Raised only after Close has returned. Raised earlier, it would be seen by calls that
            // Close was still rightly waiting for, and they would count as late.
            wClosed = true;
            for (std::thread& wCaller : wCallers)
            {
                wCaller.join();
            }
            EXPECT_EQ(wLateCalls.load(), 0);
        }
    } // namespace
} // namespace ExtensionModule
