// The stand-in Modbus RTU driver under concurrent removal: no call-back after an accepted
// removal, no deadlock with a caller that holds its own lock across Request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "DriverFixture.h"

namespace
{
    using namespace ExtensionModule;
    using TestHost::DriverFixture;
    using ErrorType = eFieldbusErrorType;

    // A container that counts its call-backs and lingers in them, to widen the in-flight window.
    struct SlowRead
    {
        explicit SlowRead(const std::string& arAddress)
            : mContainer(MODBUS_REQ_DATA_CYCLIC_READ, [this](ModbusContainer*) {
                  // Runs on the driver's polling thread while the test thread reads the same
                  // members, hence the atomics. The lambda keeps a bare this, so a SlowRead must
                  // stay at one address and outlive its request.
                  mInside = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(3));
                  // Counted before mInside is cleared: whoever sees the call-back ended also sees
                  // it in the count.
                  ++mCallbacks;
                  mInside = false;
              })
        {
            mContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1");
            mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, arAddress);
            mContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, "1");
        }

        ModbusContainer mContainer;
        std::atomic<bool> mInside{false};
        std::atomic<int> mCallbacks{0};
    };

    using ModbusRtuDriverConcurrencyTest = DriverFixture;

    TEST_F(ModbusRtuDriverConcurrencyTest, AcceptedRemovalWaitsForAnAnswerInFlightAndNoCallbackFollows)
    {
        Activate();
        for (int wRound = 0; wRound < 20; ++wRound)
        {
            auto wpRead = std::make_unique<SlowRead>("100");
            // The driver is given the container's address, and the same container later carries
            // the removal.
            ASSERT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
            // Remove at a different moment each round: before, during and after a call-back.
            while (wpRead->mCallbacks.load() == 0 && !wpRead->mInside.load())
            {
                // Both conditions are needed: mInside alone could miss a call-back that came and
                // went between two looks.
                std::this_thread::yield();
            }
            // Steps from 0 to 3.5 ms against the 3 ms spent in a call-back: round 3 asks for 1.5
            // ms, about halfway through, and round 7 for 3.5 ms, just past its end.
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (wRound % 8)));
            wpRead->mContainer.SetContainerRequestType(MODBUS_REQ_REMOVE);
            ASSERT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
            // Checked as soon as Request returns: accepting the removal has to include waiting for
            // a call-back in flight.
            EXPECT_FALSE(wpRead->mInside.load());
            const int wCount = wpRead->mCallbacks.load();
            // Five times the length of a call-back, so that a stray one has time to reach the
            // count.
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            EXPECT_EQ(wpRead->mCallbacks.load(), wCount) << "call-back after the removal was accepted";
            wpRead.reset(); // deleted at once, as the access layer does
        }
    }

    TEST_F(ModbusRtuDriverConcurrencyTest, CallerHoldingItsLockAcrossRequestDoesNotDeadlockWithThePollingThread)
    {
        // The access layer holds its table lock across Request; the answer path must not need it.
        std::mutex wTableLock;
        // Held by pointer because the vector reallocates and shifts its elements, while the driver
        // and the lambdas keep addresses into each SlowRead.
        std::vector<std::unique_ptr<SlowRead>> wReads;
        Activate();
        // The fixed seed repeats the same adds and removals on every run; only their timing
        // against the polling thread varies.
        std::mt19937 wRandom(7);
        for (int wRound = 0; wRound < 200; ++wRound)
        {
            std::lock_guard<std::mutex> wLock(wTableLock);
            // Below 4 reads it adds, at 12 it removes, and between them it draws. The set is thus
            // never empty when an index is taken modulo its size.
            if (wReads.size() < 4 || (wRandom() % 2 == 0 && wReads.size() < 12))
            {
                // Ten addresses for up to 12 reads: several may poll the same register, so a
                // removal has to find its own container, not just a matching address.
                wReads.push_back(std::make_unique<SlowRead>(std::to_string(100 + wRandom() % 10)));
                ASSERT_EQ(mpDriver->Request(&wReads.back()->mContainer), ErrorType::NO_ERROR);
            }
            else
            {
                const size_t wIndex = wRandom() % wReads.size();
                wReads[wIndex]->mContainer.SetContainerRequestType(MODBUS_REQ_REMOVE);
                ASSERT_EQ(mpDriver->Request(&wReads[wIndex]->mContainer), ErrorType::NO_ERROR);
                // Destroys the SlowRead, so it must follow the accepted removal.
                wReads.erase(wReads.begin() + static_cast<long>(wIndex));
            }
            if (wRound % 10 == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        std::lock_guard<std::mutex> wLock(wTableLock);
        for (auto& wpRead : wReads)
        {
            wpRead->mContainer.SetContainerRequestType(MODBUS_REQ_REMOVE);
            EXPECT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
        }
        wReads.clear();
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
    }

    TEST_F(ModbusRtuDriverConcurrencyTest, CallbackMayRemoveItsOwnRequestOnThePollingThread)
    {
        std::atomic<int> wCallbacks{0};
        IFieldbusDriver* wpDriver = mpDriver.get();
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, [&](ModbusContainer* apContainer) {
            ++wCallbacks;
            apContainer->SetContainerRequestType(MODBUS_REQ_REMOVE);
            // Request is called from inside the call-back it would otherwise wait for; waiting
            // here would never end.
            EXPECT_EQ(wpDriver->Request(apContainer), ErrorType::NO_ERROR);
        });
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1");
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, "100");
        ASSERT_EQ(mpDriver->Request(&wContainer), ErrorType::NO_ERROR);
        Activate();
        // A cyclic read still listed would be answered again in these cycles and take the count
        // past 1.
        ASSERT_TRUE(mpDriver->WaitForCycles(4, std::chrono::seconds(5)));
        EXPECT_EQ(wCallbacks.load(), 1);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
    }

    TEST_F(ModbusRtuDriverConcurrencyTest, StopAndDestroyWhilePollingLeaveLiveContainersUntouched)
    {
        auto wpRead = std::make_unique<SlowRead>("100");
        ASSERT_EQ(mpDriver->Request(&wpRead->mContainer), ErrorType::NO_ERROR);
        Activate();
        while (wpRead->mCallbacks.load() == 0)
        {
            std::this_thread::yield();
        }
        // Destroys the driver with the read still requested, and perhaps while its call-back is
        // finishing.
        mpDriver.reset();
        const int wCount = wpRead->mCallbacks.load();
        // Longer than the 3 ms linger, so a call-back that outlived the driver would still raise
        // the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(wpRead->mCallbacks.load(), wCount);
    }
} // namespace
