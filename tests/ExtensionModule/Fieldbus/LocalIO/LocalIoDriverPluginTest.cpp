// The local-I/O driver plug-in loaded as the backend loads it: texts, registration, published input interface.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ExtensionModule/Common/LocalIoContainer.h"
#include "ExtensionModule/ExtensionManager.h"
#include "LogMatchers.h"
#include "PluginLoader.h"
#include "StandInBackend.h"
#include "StandInObjects.h"

using namespace ExtensionModule;

namespace
{
    class LocalIoDriverPlugin : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            StandIn::Reset();
            ASSERT_TRUE(mLoader.IsLoaded()) << mLoader.Error();
            ASSERT_NE(mLoader.Register(), nullptr);
        }
        void TearDown() override { StandIn::Reset(); }

        TestSupport::PluginLoader mLoader{"local-io-driver-plugin"};
    };

    TEST_F(LocalIoDriverPlugin, DescribesItself)
    {
        const std::vector<std::pair<const char*, std::string>> wTexts{
            {"GetExtensionModuleVersion", "2.0.18"}, {"GetExtensionVersion", "1.1"}, {"GetExtensionName", "LOCALIO"}};
        for (const auto& wText : wTexts)
        {
            TestSupport::PluginLoader::TextFunction wpFunction = mLoader.Text(wText.first);
            ASSERT_NE(wpFunction, nullptr) << wText.first;
            EXPECT_EQ(wpFunction(), wText.second) << wText.first;
        }
    }

    TEST_F(LocalIoDriverPlugin, RegisteredDriverIsPublishedServesReadingsAndWithdrawsOnDestruction)
    {
        StandIn::ExtensionManager wManager;
        EXPECT_TRUE(mLoader.Register()(wManager, 12));
        std::shared_ptr<IFieldbusDriver> wpDriver;
        {
            const auto wDrivers = wManager.GetDrivers();
            ASSERT_EQ(wDrivers.size(), 1u);
            EXPECT_EQ(wDrivers[0].first, 12);
            wpDriver = wDrivers[0].second;
        }
        EXPECT_EQ(wpDriver->GetName(), "LOCALIO");
        ILocalIoDriver* wpInput = StandIn::PublishedLocalIoDriver();
        ASSERT_NE(wpInput, nullptr);

        // A subscription across the plug-in boundary, and a reading reported through the published interface
        // reaching the container's own callable through the extension manager's.
        std::vector<IContainer*> wResults;
        LocalIoContainer wContainer(true, eLocalIoType::LOCALIO_ANALOG_INPUT1, 3,
                                    [&wResults](IContainer* apContainer) { wResults.push_back(apContainer); });
        EXPECT_EQ(wpDriver->Request(&wContainer), eFieldbusErrorType::NO_ERROR);
        wpInput->UpdateLocalInput(eLocalIoType::LOCALIO_ANALOG_INPUT1, std::string("1.5"));
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetRawBytes(),
                  (CoreModule::RawData::UndecodedRawDataType{0xDC, 0x05, 0x00, 0x00})); // 1500
        EXPECT_EQ(wResults, (std::vector<IContainer*>{&wContainer}));
        wContainer.SetSubscription(false);
        EXPECT_EQ(wpDriver->Request(&wContainer), eFieldbusErrorType::NO_ERROR);

        wpDriver.reset();
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), wpInput); // the backend still holds it
        wManager.Clear();
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), nullptr);
    }

    TEST_F(LocalIoDriverPlugin, DriverTheBackendKeepsNoCopyOfIsGoneWhenRegistrationReturns)
    {
        StandIn::ExtensionManager wManager;
        wManager.SetKeepCopies(false);
        EXPECT_TRUE(mLoader.Register()(wManager, 1));
        EXPECT_EQ(wManager.GetDriverCalls(), 1);
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), nullptr);
        EXPECT_EQ(StandIn::LocalIoDriverPublications().size(), 2u); // published, then withdrawn

        wManager.SetKeepCopies(true);
        wManager.SetAccept(false);
        EXPECT_FALSE(mLoader.Register()(wManager, 2));
        EXPECT_EQ(StandIn::PublishedLocalIoDriver(), nullptr);
    }

    // The null-entry message carries a space and a no-break space (UTF-8 C2 A0) before "NULL!".
    TEST_F(LocalIoDriverPlugin, CarriesTheNullEntryMessageByteForByte)
    {
        std::ifstream wFile(mLoader.Path(), std::ios::binary);
        ASSERT_TRUE(wFile.good()) << mLoader.Path();
        const std::string wImage((std::istreambuf_iterator<char>(wFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(wImage.find(std::string("wContainerItr->second = = \xC2\xA0NULL!") + '\0'), std::string::npos);
        EXPECT_EQ(wImage.find("wContainerItr->second = =  NULL!"), std::string::npos);
    }
} // namespace
