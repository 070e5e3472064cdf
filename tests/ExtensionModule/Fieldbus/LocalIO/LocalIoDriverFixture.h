// A driver under test with a recording asynchronous-request callable, and containers owned by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExtensionModule/Common/LocalIoContainer.h"
#include "ExtensionModule/Fieldbus/LocalIO/LocalIoDriver.h"
#include "LogMatchers.h"
#include "StandInBackend.h"

namespace TestSupport
{
    // Log origin of the driver's messages.
    inline std::string DriverOrigin(const std::string& arOperation)
    {
        return "PN15ExtensionModule13LocalIoDriverE::" + arOperation;
    }

    // Backend registrations of local inputs, as the stand-in records them.
    using Registrations = std::vector<std::pair<ExtensionModule::eLocalIoType, bool>>;

    class LocalIoDriverFixture : public ::testing::Test
    {
    protected:
        struct sHandover
        {
            ExtensionModule::IContainer* mpContainer;
            bool mHasResult;
            bool mInsideRequest; // the callable ran before Request returned
        };

        void SetUp() override
        {
            StandIn::Reset();
            mpDriver = std::make_unique<ExtensionModule::LocalIoDriver>();
            mpDriver->ConnectAsyncRequestCallBack([this](ExtensionModule::IContainer* apContainer, bool aHasResult) {
                mHandovers.push_back({apContainer, aHasResult, mInsideRequest});
            });
            StandIn::Reset();
        }

        void TearDown() override
        {
            mpDriver.reset();
            StandIn::Reset();
        }

        // A container owned by the test, as a product owns its own.
        ExtensionModule::LocalIoContainer* NewContainer(ExtensionModule::eLocalIoType aType, bool aSubscribe = true)
        {
            mContainers.push_back(std::make_unique<ExtensionModule::LocalIoContainer>(aSubscribe, aType, 1, nullptr));
            return mContainers.back().get();
        }

        ExtensionModule::eFieldbusErrorType Request(ExtensionModule::IContainer* apContainer)
        {
            mInsideRequest = true;
            const ExtensionModule::eFieldbusErrorType wResult = mpDriver->Request(apContainer);
            mInsideRequest = false;
            return wResult;
        }

        ExtensionModule::eFieldbusErrorType Unsubscribe(ExtensionModule::LocalIoContainer* apContainer)
        {
            apContainer->SetSubscription(false);
            return Request(apContainer);
        }

        // Subscribes and forgets what that did, so a test sees only its own steps.
        ExtensionModule::LocalIoContainer* Subscribed(ExtensionModule::eLocalIoType aType)
        {
            ExtensionModule::LocalIoContainer* wpContainer = NewContainer(aType);
            EXPECT_EQ(Request(wpContainer), ExtensionModule::eFieldbusErrorType::NO_ERROR);
            StandIn::Reset();
            return wpContainer;
        }

        std::unique_ptr<ExtensionModule::LocalIoDriver> mpDriver;
        std::vector<std::unique_ptr<ExtensionModule::LocalIoContainer>> mContainers;
        std::vector<sHandover> mHandovers;
        bool mInsideRequest = false;
    };
} // namespace TestSupport
