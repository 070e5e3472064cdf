// The local-I/O request container: getters, subscription flag, callback, flush, resolution factors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ExtensionModule/Common/LocalIoContainer.h"

using namespace ExtensionModule;

namespace
{
    TEST(LocalIoContainer, NewContainerHoldsConstructorValuesAndADefaultRawDatum)
    {
        // 0xFFFF is the largest 16-bit value. A service id held or returned as a signed 16-bit
        // number would come back as -1 and fail the comparison with 65535.
        LocalIoContainer wContainer(true, eLocalIoType::LOCALIO_TEMPERATURE_PT100, 0xFFFF, nullptr);
        EXPECT_TRUE(wContainer.IsSubscription());
        EXPECT_EQ(wContainer.GetType(), eLocalIoType::LOCALIO_TEMPERATURE_PT100);
        EXPECT_EQ(wContainer.GetServiceId(), 0xFFFF);
        EXPECT_TRUE(wContainer.GetTheContainerRawData().GetRawBytes().empty());
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetChannel(), 0);
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetIdentifier(), 0);

        LocalIoContainer wUnsubscribe(false, eLocalIoType::LOCALIO_NONE, 0, nullptr);
        EXPECT_FALSE(wUnsubscribe.IsSubscription());
    }

    TEST(LocalIoContainer, SubscriptionFlagChangesAloneAndRawDatumIsWrittenInPlace)
    {
        LocalIoContainer wContainer(true, eLocalIoType::LOCALIO_ANALOG_INPUT2, 12, nullptr);
        // The flag can be turned over on an existing container, and type and service id must
        // survive, since they still say which reading and which service the request is about.
        wContainer.SetSubscription(false);
        EXPECT_FALSE(wContainer.IsSubscription());
        EXPECT_EQ(wContainer.GetType(), eLocalIoType::LOCALIO_ANALOG_INPUT2);
        EXPECT_EQ(wContainer.GetServiceId(), 12);
        wContainer.SetSubscription(true);
        EXPECT_TRUE(wContainer.IsSubscription());

        // Written through one call of the getter and read back through another, which works only
        // if the getter hands out the container's own datum and not a copy.
        wContainer.GetTheContainerRawData().SetRawBytes({0x01, 0x02});
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetRawBytes(), (std::vector<std::uint8_t>{0x01, 0x02}));
    }

    TEST(LocalIoContainer, ResultCallbackHandsTheSameContainerEveryTime)
    {
        std::vector<IContainer*> wSeen;
        LocalIoContainer wContainer(true, eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1, 3,
                                    [&](IContainer* apContainer) { wSeen.push_back(apContainer); });
        wContainer.ResultCallback();
        wContainer.ResultCallback();
        ASSERT_EQ(wSeen.size(), 2u);
        // The callback receives the interface pointer, so the address is converted to the same
        // type before comparing. The container passes itself, and a second call must not find the
        // callable used up.
        EXPECT_EQ(wSeen[0], static_cast<IContainer*>(&wContainer));
        EXPECT_EQ(wSeen[1], static_cast<IContainer*>(&wContainer));
    }

    TEST(LocalIoContainer, EmptyCallableIsIgnoredRatherThanThrown)
    {
        LocalIoContainer wContainer(true, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1, 3, nullptr);
        // Calling an empty std::function throws std::bad_function_call, so the container has to
        // test for it first.
        EXPECT_NO_THROW(wContainer.ResultCallback());
    }

    TEST(LocalIoContainer, FlushChangesNothingAGetterReports)
    {
        LocalIoContainer wContainer(false, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2, 40, nullptr);
        // Fills the datum with values other than the defaults; a flush that reset it would
        // otherwise go unnoticed.
        wContainer.GetTheContainerRawData().SetSystemId(2, 40);
        wContainer.GetTheContainerRawData().SetRawBytes({0x07});
        IContainer* wpBase = &wContainer; // FlushMe is reachable only through the interface
        wpBase->FlushMe();
        EXPECT_FALSE(wContainer.IsSubscription());
        EXPECT_EQ(wContainer.GetType(), eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2);
        EXPECT_EQ(wContainer.GetServiceId(), 40);
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetChannel(), 2);
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetIdentifier(), 40);
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetRawBytes(), (std::vector<std::uint8_t>{0x07}));
    }

    TEST(LocalIoContainer, DeletingThroughTheInterfaceDestroysTheCallable)
    {
        // The callable's captured state must be released by the virtual destructor.
        auto wpToken = std::make_shared<int>(0);
        IContainer* wpContainer =
            new LocalIoContainer(true, eLocalIoType::LOCALIO_ANALOG_INPUT1, 1, [wpToken](IContainer*) { ++*wpToken; });
        // One owner is this test, the other the copy captured in the container's callable.
        // Temporaries made on the way are gone by now, so a count of 2 is exact.
        EXPECT_EQ(wpToken.use_count(), 2);
        delete wpContainer;
        EXPECT_EQ(wpToken.use_count(), 1);
    }

    TEST(LocalIoContainer, ResolutionFactorsOfTheLocalReadings)
    {
        // Driver and products multiply and divide by the same factors: thousandths and hundredths.
        EXPECT_DOUBLE_EQ(gscAnalogInputResolution, 1000.0);
        // With this factor a reading of 12.5 travels as 1250. Changing it would shift each
        // temperature by a power of ten or worse wherever the other side kept the old one.
        EXPECT_DOUBLE_EQ(gscTemperaturInputResolution, 100.0);
    }
} // namespace
