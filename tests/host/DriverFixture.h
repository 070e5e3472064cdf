// A simulated slave with a stand-in Modbus RTU driver on its line, and a read that records its answers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "ModbusRtuDriver.h"
#include "ModbusSlaveSimulator.h"

namespace TestHost
{
    // A read container that records every answer; it withdraws itself when destroyed.
    class RecordingRead
    {
    public:
        // One answer as it stood during its call-back. The bytes are held by value, so later
        // answers to the same container do not change them; the thread id lets a test check who
        // delivered it.
        struct sAnswer
        {
            ExtensionModule::eFieldbusErrorType mError;
            std::vector<std::uint8_t> mBytes;
            std::thread::id mThread;
        };

        // An empty text leaves that parameter out.
        RecordingRead(ExtensionModule::IFieldbusDriver& arDriver, ExtensionModule::eModbusContainerRequestType aType,
                      const std::string& arSlave, const std::string& arAddress, const std::string& arLength)
            : mContainer(aType, [this](ExtensionModule::ModbusContainer* apContainer) { Record(apContainer); }),
              mrDriver(arDriver)
        {
            // Construction only fills in parameters. The driver learns of the container when a
            // test passes mContainer to Request().
            if (!arSlave.empty())
            {
                mContainer.AddRequestParameter(ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS, arSlave);
            }
            if (!arAddress.empty())
            {
                mContainer.AddRequestParameter(ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS, arAddress);
            }
            if (!arLength.empty())
            {
                mContainer.AddRequestParameter(ExtensionModule::MODBUS_REQ_PARAM_DATA_LENGTH, arLength);
            }
        }

        // Uses mrDriver, so the driver must outlive the read. A local of a test body meets this,
        // since TearDown() destroys the driver after the body has ended.
        ~RecordingRead()
        {
            // A test that stopped early must not leave the driver holding a dead container.
            mContainer.SetContainerRequestType(ExtensionModule::MODBUS_REQ_REMOVE);
            // The members are still alive here, so an answer arriving during this call can be
            // recorded. The result is dropped: a read that Remove() already withdrew passes
            // through here again.
            mrDriver.Request(&mContainer);
        }

        std::vector<sAnswer> Answers() const
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mAnswers;
        }

        // Returns false on timeout. arDone runs with mMutex held, so it must look at its argument
        // and not call Answers(), which would lock the same mutex again. An empty list does not
        // count as done, so even WaitForAnswers(0) waits for one answer.
        bool WaitFor(const std::function<bool(const std::vector<sAnswer>&)>& arDone,
                     std::chrono::milliseconds aTimeout = std::chrono::seconds(5))
        {
            std::unique_lock<std::mutex> wLock(mMutex);
            return mAnswered.wait_for(wLock, aTimeout, [&] { return !mAnswers.empty() && arDone(mAnswers); });
        }

        bool WaitForAnswers(size_t aCount)
        {
            return WaitFor([aCount](const std::vector<sAnswer>& arAnswers) { return arAnswers.size() >= aCount; });
        }

        ExtensionModule::ModbusContainer mContainer;
        // Runs inside each answer's call-back, after it was recorded.
        std::function<void()> mOnAnswer;

    private:
        void Record(ExtensionModule::ModbusContainer* apContainer)
        {
            {
                // The inner scope frees the mutex before the notification and mOnAnswer, so the
                // hook may itself call Answers().
                std::lock_guard<std::mutex> wLock(mMutex);
                mAnswers.push_back({apContainer->GetRequestError(), apContainer->GetResults(), std::this_thread::get_id()});
            }
            mAnswered.notify_all();
            // Read without the mutex: set the hook before the driver can answer this container.
            if (mOnAnswer)
            {
                mOnAnswer();
            }
        }

        ExtensionModule::IFieldbusDriver& mrDriver;
        mutable std::mutex mMutex;
        std::condition_variable mAnswered;
        std::vector<sAnswer> mAnswers;
    };

    // Registers 100..109 hold 0x1000..0x1009; 300 (0x3000) is left unanswered; 400 (0x4000)
    // answers with an exception. Timeouts are short so that faults cost milliseconds.
    class DriverFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            StandIn::sRegisterMap wMap;
            wMap.mSlave = 1;
            for (std::uint16_t wIndex = 0; wIndex < 10; ++wIndex)
            {
                wMap.mRegisters[static_cast<std::uint16_t>(100 + wIndex)] = static_cast<std::uint16_t>(0x1000 + wIndex);
            }
            wMap.mRegisters[300] = 0x3000;
            wMap.mUnanswered.insert(300);
            wMap.mRegisters[400] = 0x4000;
            wMap.mExceptions.insert(400);
            mpSimulator = std::make_unique<StandIn::ModbusSlaveSimulator>(wMap);
            std::string wError;
            ASSERT_TRUE(mpSimulator->Start(wError)) << wError;
            // The path is asked for only once the simulator has started, and the settings must be
            // complete before the driver is built from them.
            mSettings.mDevice = mpSimulator->DevicePath();
            mSettings.mResponseTimeoutMs = 40;
            mSettings.mByteTimeoutMs = 20;
            mSettings.mCyclePeriodMs = 10;
            mpDriver = std::make_unique<StandIn::ModbusRtuDriver>(mSettings);
            // The line is open but not activated; a test registers its reads and calls Activate()
            // when it wants to.
            ASSERT_TRUE(mpDriver->Open(wError)) << wError;
        }

        void TearDown() override
        {
            // The driver goes first because it has the simulator's device open.
            mpDriver.reset();
            mpSimulator.reset();
        }

        // A failed ASSERT leaves only this helper, so the calling test runs on.
        void Activate() { ASSERT_EQ(mpDriver->Activate(), ExtensionModule::eFieldbusErrorType::NO_ERROR); }

        void Remove(RecordingRead& arRead)
        {
            arRead.mContainer.SetContainerRequestType(ExtensionModule::MODBUS_REQ_REMOVE);
            EXPECT_EQ(mpDriver->Request(&arRead.mContainer), ExtensionModule::eFieldbusErrorType::NO_ERROR);
        }

        StandIn::sSerialLineSettings mSettings;
        std::unique_ptr<StandIn::ModbusSlaveSimulator> mpSimulator;
        std::unique_ptr<StandIn::ModbusRtuDriver> mpDriver;
    };
} // namespace TestHost
