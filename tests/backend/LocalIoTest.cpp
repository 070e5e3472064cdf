// The stand-in's local-I/O registration functions: publications and registrations recorded in order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ExtensionModule/ExtensionMI.h"
#include "ExtensionModule/ILocalIoDriver.h"
#include "StandInBackend.h"

using ExtensionModule::eLocalIoType;
using ExtensionModule::ExtensionMI;

namespace
{
    // Empty overrides are enough, because the tests compare only the addresses of these objects
    // and deliver no input through them.
    class NullInput : public ExtensionModule::ILocalIoDriver
    {
    public:
        void UpdateLocalInput(eLocalIoType, const std::string&) override {}
        void UpdateLocalInput(eLocalIoType, bool) override {}
    };

    class StandInLocalIo : public ::testing::Test
    {
    protected:
        // The recorded lists live outside the fixture and are reached through free functions, so
        // each test starts by emptying them.
        void SetUp() override { StandIn::Reset(); }
        void TearDown() override
        {
            // The published drivers are locals of the test body and no longer exist here, so the
            // pointer is withdrawn. Reset comes second because the withdrawal is itself recorded
            // as a publication.
            ExtensionMI::SetTheLocalIoDriver(nullptr);
            StandIn::Reset();
        }
    };

    TEST_F(StandInLocalIo, PublishingAndWithdrawingTheInputInterface)
    {
        NullInput wFirst;
        NullInput wSecond;
        ExtensionMI::SetTheLocalIoDriver(&wFirst);
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), &wFirst);
        // Replaces the first driver directly; no withdrawal is needed in between.
        ExtensionMI::SetTheLocalIoDriver(&wSecond);
        ExtensionMI::SetTheLocalIoDriver(nullptr);
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), nullptr);
        // The history keeps replaced drivers and also the null of the withdrawal, so three calls
        // give three entries.
        EXPECT_EQ(StandIn::LocalIoDriverPublications(),
                  (std::vector<ExtensionModule::ILocalIoDriver*>{&wFirst, &wSecond, nullptr}));
    }

    TEST_F(StandInLocalIo, RegistrationsAreRecordedInOrderAndCleared)
    {
        ExtensionMI::RegisterProductOnLocalIo(eLocalIoType::LOCALIO_ANALOG_INPUT1, true);
        ExtensionMI::RegisterProductOnLocalIo(eLocalIoType::LOCALIO_TEMPERATURE_PT100, true);
        // Withdrawing ANALOG_INPUT1 appends a third entry with false; it does not erase the
        // earlier entry with true.
        ExtensionMI::RegisterProductOnLocalIo(eLocalIoType::LOCALIO_ANALOG_INPUT1, false);
        EXPECT_EQ(StandIn::LocalIoRegistrations(),
                  (std::vector<std::pair<eLocalIoType, bool>>{{eLocalIoType::LOCALIO_ANALOG_INPUT1, true},
                                                              {eLocalIoType::LOCALIO_TEMPERATURE_PT100, true},
                                                              {eLocalIoType::LOCALIO_ANALOG_INPUT1, false}}));
        StandIn::ClearLocalIo();
        EXPECT_TRUE(StandIn::LocalIoRegistrations().empty());
        EXPECT_TRUE(StandIn::LocalIoDriverPublications().empty());
    }
} // namespace
