// Runs an example configuration through the host's session and keeps every value it received.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Host.h"
#include "StandInBackend.h"

namespace TestHost
{
    class HostFixture : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            mpSession.reset();
            StandIn::Reset();
        }

        // Loads examples/<aName>, with short timeouts and cycles so that a run takes milliseconds,
        // and without the example's cycle count: a test polls until it stops polling itself.
        Host::sHostConfig LoadExample(const std::string& arName)
        {
            Host::sHostConfig wConfig;
            std::string wError;
            EXPECT_TRUE(Host::LoadConfig(std::string(OVEL_EXAMPLES_DIR) + "/" + arName, wConfig, wError)) << wError;
            wConfig.mCycles = 0;
            wConfig.mLine.mCyclePeriodMs = 20;
            wConfig.mLine.mResponseTimeoutMs = 25;
            wConfig.mLine.mByteTimeoutMs = 10;
            return wConfig;
        }

        // Opens a session on the configuration. Return value: the session's exit code.
        Host::eExitCode Open(const Host::sHostConfig& arConfig)
        {
            mpSession = std::make_unique<Host::Session>(arConfig, OVEL_PLUGIN_DIR);
            mpSession->SetValueSink([this](const Host::sValue& arValue) {
                std::lock_guard<std::mutex> wLock(mMutex);
                mValues.push_back(arValue);
            });
            std::string wError;
            std::vector<std::string> wWarnings;
            const Host::eExitCode wCode = mpSession->Open(wError, wWarnings);
            mError = wError;
            mWarnings = wWarnings;
            return wCode;
        }

        std::vector<Host::sValue> Values() const
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mValues;
        }

        // Values of one service or setting, in the order received.
        std::vector<Host::sValue> ValuesOf(bool aIsSetting, std::uint16_t aId) const
        {
            std::vector<Host::sValue> wResult;
            for (const auto& wValue : Values())
            {
                if (wValue.mIsSetting == aIsSetting && wValue.mId == aId)
                {
                    wResult.push_back(wValue);
                }
            }
            return wResult;
        }

        std::unique_ptr<Host::Session> mpSession;
        std::string mError;
        std::vector<std::string> mWarnings;

    private:
        mutable std::mutex mMutex;
        std::vector<Host::sValue> mValues;
    };
} // namespace TestHost
