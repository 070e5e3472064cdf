// The twenty Modbus product plug-ins as the backend meets them: loaded with dlopen, described
// by their texts, registered, and driven through a whole cycle with the scripted driver.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CoreModule/SystemData.h"
#include "ExtensionModule/ExtensionManager.h"
#include "ModbusProductFixture.h"
#include "PluginLoader.h"
#include "StandInObjects.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Checks each of the twenty plug-in libraries through the functions it exports. One table of
// deliverable, name and version feeds both the parameterised fixture and the closing test that
// runs all plug-ins at once. For each row the fixture loads the library and fetches its
// registration function; the test bodies then call that function with a test manager and examine
// the products it received. Log and backend state are shared by the whole process, so they are
// reset around the tests. A heap counter matched to the allocator in use serves the one test that
// looks for leaks.
#define OVEL_SANITIZER_HEAP 1
// The sanitizer runtime's own count; its header does not come with every compiler.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ModbusProductTest
{
    using StandIn::ExtensionManager;
    using TestSupport::PluginLoader;

    // One row of the table: the library to load and the two texts it must report about itself.
    struct sPlugin
    {
        const char* mDeliverable;
        const char* mName;
        const char* mVersion;
    };

    // GoogleTest prints the parameter through this operator when a test fails; without it the
    // struct would appear as raw bytes.
    std::ostream& operator<<(std::ostream& arStream, const sPlugin& arPlugin)
    {
        return arStream << arPlugin.mDeliverable;
    }

    // Names are compared letter for letter, so Mistral keeps its mixed case. The closing test
    // expects twenty distinct types, so a new row also means new counts there.
    const sPlugin gscPlugins[] = {
        {"bristow-plugin", "BRISTOW", "1.1"},   {"custom-modbus-rtu-plugin", "CUSTOM_MODBUSRTU", "0.1"},
        {"corbel-plugin", "CORBEL", "1.1"},     {"dunlin-plugin", "DUNLIN", "1.1"},
        {"fennel-plugin", "FENNEL", "1.1"},     {"garnet-plugin", "GARNET", "1.1"},
        {"hollin-plugin", "HOLLIN", "1.1"},     {"ivrel-plugin", "IVREL", "1.1"},
        {"jorvel-plugin", "JORVEL", "1.1"},     {"kirrin-plugin", "KIRRIN", "1.1"},
        {"larkspur-plugin", "LARKSPUR", "1.1"}, {"mistral-plugin", "Mistral", "1.0"},
        {"nimbus-plugin", "NIMBUS", "1.0"},     {"orrin-plugin", "ORRIN", "1.0"},
        {"quenby-plugin", "QUENBY", "1.0"},     {"rowan-plugin", "ROWAN", "1.1"},
        {"sorrel-plugin", "SORREL", "1.1"},     {"wicken-plugin", "WICKEN", "1.1"},
        {"tansy-plugin", "TANSY", "1.1"},       {"yarrow-plugin", "YARROW", "0.1"},
    };

    // Bytes currently allocated on the heap, as the allocator in use counts them.
    long long HeapBytesInUse()
    {
#if defined(OVEL_SANITIZER_HEAP)
        // Under a sanitizer the runtime replaces malloc, so the glibc statistics below would not
        // see these allocations.
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
        // mallinfo2 exists from glibc 2.33 on and counts in size_t, while the fields of mallinfo
        // are int and wrap on a large heap. The condition accepts 2.33 and any 3.x, and sends 2.31
        // to the branch below.
        return static_cast<long long>(mallinfo2().uordblks);
#else
        return static_cast<long long>(mallinfo().uordblks);
#endif
    }

    // Loads one plug-in per test. The loader is a member, so managers and products that are local
    // to a test body are destroyed while it still exists.
    class ModbusPluginTest : public ::testing::TestWithParam<sPlugin>
    {
    protected:
        void SetUp() override
        {
            StandIn::Reset();
            // A fatal failure in SetUp skips the test body, so the tests can use mRegister without
            // checking it again. TearDown still runs.
            ASSERT_TRUE(mPlugin.IsLoaded()) << mPlugin.Path() << ": " << mPlugin.Error();
            mRegister = mPlugin.Register();
            ASSERT_NE(nullptr, mRegister);
        }
        void TearDown() override { StandIn::Reset(); }

        PluginLoader mPlugin{GetParam().mDeliverable};
        PluginLoader::RegisterFunction mRegister = nullptr;
    };

    TEST_P(ModbusPluginTest, Texts)
    {
        const char* const wNames[] = {"GetExtensionModuleVersion", "GetExtensionVersion", "GetExtensionName"};
        // Runs parallel to wNames: the module version is the same for every plug-in, the other two
        // come from the table row.
        const std::string wExpected[] = {"2.0.18", GetParam().mVersion, GetParam().mName};
        for (int wIndex = 0; wIndex < 3; ++wIndex)
        {
            PluginLoader::TextFunction wText = mPlugin.Text(wNames[wIndex]);
            ASSERT_NE(nullptr, wText) << wNames[wIndex];
            EXPECT_EQ(wExpected[wIndex], wText()) << wNames[wIndex];
            // The second call shows that reading a text does not use it up or change it.
            EXPECT_EQ(wExpected[wIndex], wText()) << wNames[wIndex] << ", second call";
        }
        // Asking for the texts must leave no trace in the log.
        EXPECT_TRUE(StandIn::LogEntries().empty());
    }

    TEST_P(ModbusPluginTest, EachRegistrationHandsOverOneNewProduct)
    {
        ExtensionManager wManager;
        // The two different numbers come back below as the first member of each entry, which shows
        // that each product was filed under the number of its own call and in call order.
        EXPECT_TRUE(mRegister(wManager, 17));
        EXPECT_TRUE(mRegister(wManager, 18));

        const auto wProducts = wManager.GetProducts();
        EXPECT_EQ(2, wManager.GetProductCalls());
        ASSERT_EQ(2u, wProducts.size());
        EXPECT_EQ(17, wProducts[0].first);
        EXPECT_EQ(18, wProducts[1].first);
        ASSERT_NE(nullptr, wProducts[0].second);
        ASSERT_NE(nullptr, wProducts[1].second);
        // Two registrations must not share one object, or two devices would share one state.
        EXPECT_NE(wProducts[0].second, wProducts[1].second);
        EXPECT_EQ(GetParam().mName, wProducts[0].second->GetProductType());
        EXPECT_EQ(GetParam().mName, wProducts[1].second->GetProductType());
        // wProducts is a copy of the manager's list, so a product has two owners here: 2 - 1 = 1.
        // A plug-in that kept a pointer of its own would raise the result to 2.
        EXPECT_EQ(1, wProducts[0].second.use_count() - 1); // the manager's copy and this one only
        // Registering a product plug-in must not also register a driver.
        EXPECT_EQ(0, wManager.GetDriverCalls());
    }

    TEST_P(ModbusPluginTest, RefusedRegistrationReturnsFalse)
    {
        ExtensionManager wManager;
        // The manager now turns every product down; the plug-in has to pass that answer on as its
        // return value.
        wManager.SetAccept(false);
        EXPECT_FALSE(mRegister(wManager, 3));
        // The product was offered exactly once: a refusal is not followed by a second attempt.
        EXPECT_EQ(1, wManager.GetProductCalls());
        EXPECT_TRUE(wManager.GetProducts().empty());
    }

    // A product that the manager keeps no copy of is gone when the call returns: many such
    // registrations leave less on the heap than one kept product takes.
    TEST_P(ModbusPluginTest, RegistrationKeptByNobodyLeavesNothing)
    {
        const int wCount = 64;
        ExtensionManager wManager;
        // The manager accepts the product but stores no pointer, so nothing should own it once the
        // call returns.
        wManager.SetKeepCopies(false);
        // A first round lets the allocator settle and the log reach its size: Corbel and Dunlin
        // log the failed broadcast withdrawal of every unconnected product they destroy.
        for (int wIndex = 0; wIndex < wCount; ++wIndex)
        {
            mRegister(wManager, wIndex);
        }
        // The log lives on the same heap. It is emptied before both readings, so that its entries
        // do not count as bytes left by the products.
        StandIn::ClearLog();
        const long long wBeforeDropped = HeapBytesInUse();
        for (int wIndex = 0; wIndex < wCount; ++wIndex)
        {
            EXPECT_TRUE(mRegister(wManager, wIndex));
        }
        StandIn::ClearLog();
        // This is the total for all 64 registrations, not an average. It may even be negative if
        // memory from before the first reading was released.
        const long long wDropped = HeapBytesInUse() - wBeforeDropped;

        // The same loop with copies kept measures what a living product costs, which gives the
        // limit below without a fixed byte count.
        wManager.SetKeepCopies(true);
        const long long wBeforeKept = HeapBytesInUse();
        for (int wIndex = 0; wIndex < wCount; ++wIndex)
        {
            EXPECT_TRUE(mRegister(wManager, wIndex));
        }
        const long long wKept = HeapBytesInUse() - wBeforeKept;
        ASSERT_EQ(static_cast<std::size_t>(wCount), wManager.GetProducts().size());
        wManager.Clear();

        const long long wPerProduct = wKept / wCount;
        // Guards the next check: if the counter stood still, both differences would be 0 and the
        // comparison would say nothing about leaks.
        EXPECT_GT(wPerProduct, 64) << "the heap count does not see the products";
        // Compares the total of 64 dropped registrations with the size of one product. Leaking
        // every product would give about 64 times the limit, and leaking a single whole one
        // already reaches it.
        EXPECT_LT(wDropped, wPerProduct) << "dropped registrations left " << wDropped << " bytes";
    }

    // Service and setting of one product, from registration to decoded values in the backend's data.
    TEST_P(ModbusPluginTest, FullCycleWithTheScriptedDriver)
    {
        StandIn::SystemData wService(10, ConfigurationModule::VALUE_FORMAT_U16);
        StandIn::SystemData wSetting(20, ConfigurationModule::VALUE_FORMAT_S16);
        auto wpDriver = std::make_shared<ScriptedModbusDriver>();
        auto wpCard = std::make_shared<StandIn::ProductIdentityCard>();
        ConfigurationModule::sServiceConfigType wOnCard = Service(100);
        // With this resolution a raw value of 4660 must arrive as 466, so the test can tell
        // whether the record on the card was really used.
        wOnCard.mResolution = 0.1;
        // The key is fieldbus type, channel 1 and id 10. The request below has to use the same
        // channel and id to find this record.
        wpCard->SetServiceData(gscFieldbusType, 1, 10, wOnCard);

        ExtensionManager wManager;
        ASSERT_TRUE(mRegister(wManager, 5));
        std::shared_ptr<ProductModule::VirtualProduct> wpProduct = wManager.GetProducts().at(0).second;
        StandIn::ProductSide(*wpProduct).SetProductIdentityCard(wpCard);
        StandIn::ProductSide(*wpProduct).ConnectFieldbus(gscFieldbusType, wpDriver);
        // The ids of the two data objects, 10 and 20, are the ids requested below on channel 1;
        // decoded answers are expected to reach them by that pair.
        StandIn::ProductSide(*wpProduct).AttachSystemData(1, &wService);
        StandIn::ProductSide(*wpProduct).AttachSetting(1, &wSetting);

        ASSERT_TRUE(wpProduct->InitializeCommunication(wpProduct->GetConnectedFieldbus(), {{"address", "7"}}));
        // The service comes unconfigured and is completed from the card.
        ASSERT_TRUE(wpProduct->AddFieldbusRequest(1, 10, ConfigurationModule::sServiceConfigType()));
        ConfigurationModule::sSettingConfigType wSettingRecord = Setting(200);
        // Setting() builds a U16 record. Signed format is needed here, since the answer 0xFFFE
        // would otherwise read as 65534.
        wSettingRecord.mFormatId = ConfigurationModule::VALUE_FORMAT_S16;
        ASSERT_TRUE(wpProduct->AddFieldbusRequest(1, 20, wSettingRecord));

        // A snapshot in call order: index 0 is the service, index 1 the setting. Its ids are used
        // for the answers and again after the removal.
        const std::vector<ScriptedModbusDriver::sCall> wCalls = wpDriver->Calls();
        ASSERT_EQ(2u, wCalls.size());
        // A service is read in the fast cycle and a setting in the slow one, although both are
        // added through the same method name.
        EXPECT_EQ(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ, wCalls[0].mType);
        EXPECT_EQ("100", Parameter(wCalls[0], ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS));
        EXPECT_EQ(ExtensionModule::MODBUS_REQ_DATA_LONG_TIME_READ, wCalls[1].mType);
        EXPECT_EQ("200", Parameter(wCalls[1], ExtensionModule::MODBUS_REQ_PARAM_DATA_ADDRESS));
        EXPECT_EQ("7", Parameter(wCalls[1], ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS));

        ASSERT_TRUE(wpDriver->Answer(wCalls[0].mId, ScriptedModbusDriver::ErrorType::NO_ERROR, {0x12, 0x34}));
        ASSERT_TRUE(wpDriver->Answer(wCalls[1].mId, ScriptedModbusDriver::ErrorType::NO_ERROR, {0xFF, 0xFE}));

        const auto wServiceUpdates = wService.GetUpdates();
        ASSERT_EQ(1u, wServiceUpdates.size());
        EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, wServiceUpdates[0].mStatus);
        // The comparison allows for rounding, because 0.1 has no exact binary form.
        EXPECT_DOUBLE_EQ(466.0, wServiceUpdates[0].mValue); // 0x1234 = 4660, times 0.1
        const auto wSettingUpdates = wSetting.GetUpdates();
        ASSERT_EQ(1u, wSettingUpdates.size());
        EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, wSettingUpdates[0].mStatus);
        EXPECT_EQ(-2.0, wSettingUpdates[0].mValue); // 0xFFFE as S16

        EXPECT_TRUE(wpProduct->RemoveFieldbusRequest(1, 10));
        // Removing the service must leave the setting's request running.
        EXPECT_EQ(std::vector<std::uint64_t>{wCalls[1].mId}, wpDriver->LiveIds());

        // The backend lets go of the product: its last request is withdrawn.
        wpProduct.reset();
        // The local pointer and the manager both own the product, so its destructor runs only when
        // the second of them lets go.
        wManager.Clear();
        EXPECT_TRUE(wpDriver->LiveIds().empty());
    }

    INSTANTIATE_TEST_SUITE_P(Plugins, ModbusPluginTest, ::testing::ValuesIn(gscPlugins),
                             [](const ::testing::TestParamInfo<sPlugin>& arInfo) {
                                 std::string wName;
                                 for (const char* wpChar = arInfo.param.mDeliverable; *wpChar != '\0'; ++wpChar)
                                 {
                                     // GoogleTest accepts only letters, digits and underscores in
                                     // such names: "bristow-plugin" becomes "bristow_plugin".
                                     wName += *wpChar == '-' ? '_' : *wpChar;
                                 }
                                 return wName;
                             });

    // All twenty in one process, each with its own copy of the access layer: products of
    // different plug-ins work side by side on one driver.
    TEST(ModbusPluginsTogether, ProductsOfAllPluginsShareOneDriver)
    {
        StandIn::Reset();
        auto wpDriver = std::make_shared<ScriptedModbusDriver>();
        ExtensionManager wManager;
        std::set<std::string> wTypes;
        for (const sPlugin& wPlugin : gscPlugins)
        {
            PluginLoader wLoader(wPlugin.mDeliverable);
            ASSERT_TRUE(wLoader.IsLoaded()) << wLoader.Error();
            ASSERT_TRUE(wLoader.Register()(wManager, 1));
        }
        std::uint16_t wChannel = 0;
        for (const auto& wEntry : wManager.GetProducts())
        {
            wTypes.insert(wEntry.second->GetProductType());
            ASSERT_TRUE(wEntry.second->InitializeCommunication(wpDriver, {{"address", "7"}}));
            // Each product gets its own channel, 1 to 20, while id and register address are the
            // same for all, so the requests differ only by product and channel.
            ASSERT_TRUE(wEntry.second->AddFieldbusRequest(++wChannel, 1, Service(100)));
        }
        // A set drops duplicates, so twenty entries mean that no plug-in handed over the product
        // type of another.
        EXPECT_EQ(20u, wTypes.size());
        EXPECT_EQ(20u, wpDriver->LiveIds().size());
        wManager.Clear();
        // The driver is still held here, so an empty list means that every product withdrew its
        // own request when it was destroyed.
        EXPECT_TRUE(wpDriver->LiveIds().empty());
        StandIn::Reset();
    }
} // namespace ModbusProductTest
