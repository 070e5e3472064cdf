// A Modbus product that the backend lets go from inside the delivery of the first member of a
// register group: the block's other members get nothing, and nothing is touched after it went.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AccessRecords.h"
#include "Bounded.h"
#include "PluginLoader.h"
#include "ProductModule/VirtualProduct.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "StandInObjects.h"

namespace
{
    using ProductModule::VirtualProduct;

    const std::uint16_t gscGroup = 5;

    struct sPluginRow
    {
        const char* mClass;
        const char* mPlugin;
    };

    std::ostream& operator<<(std::ostream& arStream, const sPluginRow& arRow)
    {
        return arStream << arRow.mClass;
    }

    // Every Modbus plug-in that hands the identity card's register groups to its access layer (the
    // Yarrow product never does).
    const sPluginRow gscGroupingPlugins[] = {{"Bristow", "bristow-plugin"},   {"CustomModbusRtu", "custom-modbus-rtu-plugin"},
                                             {"Corbel", "corbel-plugin"},     {"Dunlin", "dunlin-plugin"},
                                             {"Fennel", "fennel-plugin"},     {"Garnet", "garnet-plugin"},
                                             {"Hollin", "hollin-plugin"},     {"Ivrel", "ivrel-plugin"},
                                             {"Jorvel", "jorvel-plugin"},     {"Kirrin", "kirrin-plugin"},
                                             {"Larkspur", "larkspur-plugin"}, {"Mistral", "mistral-plugin"},
                                             {"Nimbus", "nimbus-plugin"},     {"Orrin", "orrin-plugin"},
                                             {"Quenby", "quenby-plugin"},     {"Rowan", "rowan-plugin"},
                                             {"Sorrel", "sorrel-plugin"},     {"Wicken", "wicken-plugin"},
                                             {"Tansy", "tansy-plugin"}};

    class ProductLetGoInGroupAnswer : public ::testing::TestWithParam<sPluginRow>
    {
    protected:
        void SetUp() override { StandIn::Reset(); }
        void TearDown() override { StandIn::Reset(); }
    };

    // Services 1 to 5 of channel 1, registers 101 to 105 of group 5 (registers 100 to 109), are folded
    // into one block read and answered in the order 5, 4, 1, 2, 3. The backend drops its last reference
    // to the product when the first of them reaches its datum (AddressSanitizer sees the rest).
    TEST_P(ProductLetGoInGroupAnswer, TheOtherMembersGetNothing)
    {
        TestSupport::PluginLoader wPlugin(GetParam().mPlugin);
        ASSERT_TRUE(wPlugin.IsLoaded()) << wPlugin.Error();
        ASSERT_NE(nullptr, wPlugin.Register());

        auto wpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
        auto wpCard = std::make_shared<StandIn::ProductIdentityCard>();
        wpCard->SetGroupData("MODBUSRTU", {{gscGroup, {gscGroup, 100, 10}}});
        std::vector<std::unique_ptr<StandIn::SystemData>> wData;
        for (std::uint16_t wId = 1; wId <= 5; ++wId)
        {
            wData.push_back(std::make_unique<StandIn::SystemData>(wId, ConfigurationModule::VALUE_FORMAT_U16));
        }

        std::shared_ptr<VirtualProduct> wpProduct;
        {
            StandIn::ExtensionManager wManager;
            ASSERT_TRUE(wPlugin.Register()(wManager, 1));
            ASSERT_EQ(1u, wManager.GetProducts().size());
            wpProduct = wManager.GetProducts().front().second;
        }
        StandIn::ProductSide wSide(*wpProduct);
        wSide.SetProductIdentityCard(wpCard);
        wSide.ConnectFieldbus("MODBUSRTU", wpDriver);
        for (const auto& wpDatum : wData)
        {
            wSide.AttachSystemData(1, wpDatum.get());
        }
        ASSERT_TRUE(wpProduct->InitializeCommunication(wpDriver, {{"address", "5"}}));
        for (std::uint16_t wId = 1; wId <= 5; ++wId)
        {
            ASSERT_TRUE(wpProduct->AddFieldbusRequest(1, wId,
                                                      TestSupport::Service(static_cast<std::uint16_t>(100 + wId), 1,
                                                                           ConfigurationModule::VALUE_FORMAT_U16,
                                                                           static_cast<std::int16_t>(gscGroup))));
        }
        const std::vector<std::uint64_t> wLive = wpDriver->LiveIds();
        ASSERT_EQ(1u, wLive.size()) << "the five services were not folded into one block read";
        std::string wBlockLength;
        wpDriver->LiveContainer(wLive.front())
            ->GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_DATA_LENGTH, wBlockLength);
        ASSERT_EQ("10", wBlockLength);

        // The tail of the backend's receiver: the datum has taken the value, nothing of the product
        // is used after this.
        std::vector<std::uint16_t> wUpdated;
        StandIn::SetSystemDataObserver([&](const StandIn::SystemData& arDatum, const StandIn::SystemData::sUpdate&) {
            wUpdated.push_back(arDatum.GetIdentifier());
            if (wUpdated.size() == 1)
            {
                wpProduct.reset();
            }
        });

        bool wAnswered = false;
        TestSupport::FinishWithin("a block answer whose first member's receiver lets the product go", [&] {
            // Register n of the block holds 40 + n.
            wAnswered = wpDriver->AnswerWithRegisters(
                wLive.front(), [](std::uint16_t aIndex) { return static_cast<std::uint16_t>(40 + aIndex); });
        });
        StandIn::SetSystemDataObserver(nullptr);

        EXPECT_TRUE(wAnswered);
        EXPECT_EQ(nullptr, wpProduct);
        EXPECT_EQ(std::vector<std::uint16_t>{5}, wUpdated);
        for (const auto& wpDatum : wData)
        {
            const std::vector<StandIn::SystemData::sUpdate> wUpdates = wpDatum->GetUpdates();
            if (wpDatum->GetIdentifier() == 5)
            {
                ASSERT_EQ(1u, wUpdates.size());
                EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, wUpdates[0].mStatus);
                EXPECT_DOUBLE_EQ(45.0, wUpdates[0].mValue); // register 105: index 5 of the block
            }
            else
            {
                EXPECT_TRUE(wUpdates.empty()) << "service " << wpDatum->GetIdentifier() << " got a value after its product went";
            }
        }
        // The product withdrew its block read as it went: nothing is left to answer.
        EXPECT_TRUE(wpDriver->LiveIds().empty());
        EXPECT_FALSE(wpDriver->AnswerWithRegisters(wLive.front(), [](std::uint16_t) { return 0; }));
    }

    std::string RowName(const ::testing::TestParamInfo<sPluginRow>& arInfo)
    {
        return arInfo.param.mClass;
    }

    INSTANTIATE_TEST_SUITE_P(Modbus, ProductLetGoInGroupAnswer, ::testing::ValuesIn(gscGroupingPlugins), RowName);
} // namespace
