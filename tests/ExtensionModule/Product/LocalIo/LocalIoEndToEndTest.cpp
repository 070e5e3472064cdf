// Local-I/O products end to end: the driver plug-in and the product plug-ins in one process, readings reported
// through the published input interface, a moved subscription and the product's destruction.
#include <gtest/gtest.h>

#include "ExtensionModule/ILocalIoDriver.h"
#include "LocalIoProductFixture.h"
#include "StandInObjects.h"

using namespace LocalIoProductTest;

namespace
{
    // Readings and expected values for one plug-in. The values are what arrives at the system
    // datum after the product has converted the reading, with the default resolution and offset of
    // Service.
    struct sEndToEndCase
    {
        const char* mPlugin;
        // A null here also decides which kind of reading Report sends, so both readings of a
        // status input are null.
        const char* mFirstReading; // null: a status input, read as true then false
        const char* mSecondReading;
        double mFirstValue;
        double mSecondValue;
    };

    // The second value is read after the move to the other input. For the pulse counter 42 + 3 =
    // 45 thus also shows that the total survives the move, while the other classes report each
    // reading by itself.
    const sEndToEndCase scCases[] = {
        {"pulse-counter-plugin", "42", "3", 42.0, 45.0},      // a running total from 0
        {"analog-input-plugin", "12.3456", "4", 12.346, 4.0}, // 12346 thousandths
        {"temperature-sensor-plugin", "23.45", "-12.5", 23.45, -12.5},
        {"binary-input-plugin", nullptr, nullptr, 1.0, 0.0},
    };

    // Runs the real driver plug-in instead of the fake. Products subscribe through mpDriver, and
    // the tests feed readings in through mpInputs, the interface which that driver publishes.
    class LocalIoEndToEnd : public ::testing::TestWithParam<sEndToEndCase>
    {
    protected:
        // The driver has to be registered before its input interface can be fetched. A failed
        // assertion here makes gtest skip the test body, so the tests may use both pointers
        // unchecked.
        void SetUp() override
        {
            StandIn::Reset();
            mpDriver = RegisterLocalIoDriver(mDrivers);
            ASSERT_NE(mpDriver, nullptr);
            mpInputs = StandIn::PublishedLocalIoDriver();
            ASSERT_NE(mpInputs, nullptr);
        }

        // The driver is held twice, by mpDriver and by the manager. Both references have to go
        // before it can be destroyed, and the null check proves that its published interface went
        // with it.
        void TearDown() override
        {
            mpDriver.reset();
            mDrivers.Clear();
            EXPECT_EQ(StandIn::PublishedLocalIoDriver(), nullptr);
        }

        // Sends the first or second reading of a case to the given input. For a status input the
        // flag is itself the reading, true and then false, matching the expected 1.0 and 0.0.
        void Report(const sEndToEndCase& arCase, eLocalIoType aType, bool aFirst)
        {
            const char* wpText = aFirst ? arCase.mFirstReading : arCase.mSecondReading;
            if (arCase.mFirstReading == nullptr)
            {
                mpInputs->UpdateLocalInput(aType, aFirst);
            }
            else
            {
                // The explicit string matters: a plain character pointer converts to bool more
                // readily than to std::string, so the call could pick the overload for status
                // inputs. Building it only in this branch also keeps a null text away from the
                // string constructor.
                mpInputs->UpdateLocalInput(aType, std::string(wpText));
            }
        }

        // Creates a product, connects it to the real driver, binds it to its first kind and
        // subscribes it. The product gets a plain pointer to arData, so the caller must declare
        // the datum before the product. The checks are non-fatal because gtest's fatal ones need a
        // function that returns void.
        std::shared_ptr<VirtualProduct> Subscribed(const sProductClass& arClass, StandIn::SystemData& arData)
        {
            std::shared_ptr<VirtualProduct> wpProduct = NewProduct(arClass.mPlugin);
            if (!wpProduct)
            {
                return nullptr;
            }
            StandIn::ProductSide(*wpProduct).ConnectFieldbus("LOCALIO", mpDriver);
            StandIn::ProductSide(*wpProduct).AttachSystemData(0, &arData);
            EXPECT_TRUE(wpProduct->InitializeCommunication(mpDriver, Address(arClass.mAccepted[0])));
            EXPECT_TRUE(wpProduct->AddFieldbusRequest(0, arData.GetIdentifier(), Service()));
            // Gives the pulse counter its starting total, so that a first reading of 42 arrives as
            // 42. It does not show up among the updates of the datum.
            wpProduct->SetInitialValue(0, arData.GetIdentifier(), 0.0, false);
            return wpProduct;
        }

        StandIn::ExtensionManager mDrivers;
        std::shared_ptr<ExtensionModule::IFieldbusDriver> mpDriver;
        // Not owned; it is valid only as long as the driver lives.
        ExtensionModule::ILocalIoDriver* mpInputs = nullptr;
    };

    // Follows one subscription through its whole life: a reading on the first input, a move, a
    // reading on the second input, and destruction. The number of active requests stays at 1
    // across the move and drops to 0 only at the end.
    TEST_P(LocalIoEndToEnd, ReadingsFollowTheInputAcrossAMoveAndDestructionLeavesNothing)
    {
        const sEndToEndCase& wCase = GetParam();
        const sProductClass& wrClass = ClassOf(wCase.mPlugin);
        StandIn::SystemData wData(7, ConfigurationModule::VALUE_FORMAT_S32);
        std::shared_ptr<VirtualProduct> wpProduct = Subscribed(wrClass, wData);
        ASSERT_NE(wpProduct, nullptr);
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);

        Report(wCase, wrClass.mAccepted[0], true);
        auto wUpdates = wData.GetUpdates();
        ASSERT_EQ(wUpdates.size(), 1u);
        EXPECT_EQ(wUpdates[0].mStatus, CoreModule::RAW_DATA_STATUS_VALID);
        EXPECT_NEAR(wUpdates[0].mValue, wCase.mFirstValue, 1e-9);

        // Moved to the class's other input: readings of that input reach the same product.
        EXPECT_FALSE(wpProduct->UpdateCommunication(Address(wrClass.mAccepted[1])));
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 1);
        Report(wCase, wrClass.mAccepted[1], false);
        // Fetched again, as the earlier variable is a copy and does not grow with new readings.
        wUpdates = wData.GetUpdates();
        ASSERT_EQ(wUpdates.size(), 2u);
        EXPECT_NEAR(wUpdates[1].mValue, wCase.mSecondValue, 1e-9);

        // Destroyed: the moved subscription ends at the driver and the input is unregistered.
        wpProduct.reset();
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
        const auto wRegistrations = StandIn::LocalIoRegistrations();
        ASSERT_FALSE(wRegistrations.empty());
        // The last registration must be the second input being switched off. The first input here
        // would mean that the product ended the subscription under its old kind.
        EXPECT_EQ(wRegistrations.back(), std::make_pair(wrClass.mAccepted[1], false));
        // A later reading finds no subscription and reaches no container.
        Report(wCase, wrClass.mAccepted[1], true);
        // wData outlives the product, so it can still be asked whether the late reading arrived.
        EXPECT_EQ(wData.GetUpdates().size(), 2u);
    }

    // Covers an explicit removal where the test above covers destruction. The container has to be
    // found under the new kind, or the driver would still count a request and refuse the second
    // subscription.
    TEST_P(LocalIoEndToEnd, RemovalAfterAMoveReleasesTheSubscription)
    {
        const sEndToEndCase& wCase = GetParam();
        const sProductClass& wrClass = ClassOf(wCase.mPlugin);
        StandIn::SystemData wData(7, ConfigurationModule::VALUE_FORMAT_S32);
        std::shared_ptr<VirtualProduct> wpProduct = Subscribed(wrClass, wData);
        ASSERT_NE(wpProduct, nullptr);
        EXPECT_FALSE(wpProduct->UpdateCommunication(Address(wrClass.mAccepted[1])));
        EXPECT_TRUE(wpProduct->RemoveFieldbusRequest(0, 7));
        EXPECT_EQ(mpDriver->GetActiveRequestNumber(), 0);
        // The product subscribes again, now under its new input.
        EXPECT_TRUE(wpProduct->AddFieldbusRequest(0, 7, Service()));
        Report(wCase, wrClass.mAccepted[1], true);
        // One reading, one update: a subscription left over from before the removal could have
        // delivered a second one.
        EXPECT_EQ(wData.GetUpdates().size(), 1u);
    }

    INSTANTIATE_TEST_SUITE_P(Plugins, LocalIoEndToEnd, ::testing::ValuesIn(scCases),
                             [](const ::testing::TestParamInfo<sEndToEndCase>& arInfo) {
                                 return std::string(ClassOf(arInfo.param.mPlugin).mProductType);
                             });

    // Binds every class to its second kind on one shared driver, so a reading delivered to the
    // wrong container would show as a wrong value or a wrong number of updates.
    TEST(LocalIoEndToEndTogether, FourProductsOnOneDriverEachGetTheirOwnInput)
    {
        StandIn::Reset();
        StandIn::ExtensionManager wDrivers;
        std::shared_ptr<ExtensionModule::IFieldbusDriver> wpDriver = RegisterLocalIoDriver(wDrivers);
        ASSERT_NE(wpDriver, nullptr);
        ExtensionModule::ILocalIoDriver* wpInputs = StandIn::PublishedLocalIoDriver();
        ASSERT_NE(wpInputs, nullptr);

        // Products keep plain pointers to these data. Holding each by unique_ptr keeps its address
        // fixed while the vector grows, and declaring the vector first lets it outlive the
        // products.
        std::vector<std::unique_ptr<StandIn::SystemData>> wData;
        std::vector<std::shared_ptr<VirtualProduct>> wProducts;
        for (const sProductClass& wClass : ProductClasses())
        {
            wData.emplace_back(new StandIn::SystemData(7, ConfigurationModule::VALUE_FORMAT_S32));
            std::shared_ptr<VirtualProduct> wpProduct = NewProduct(wClass.mPlugin);
            ASSERT_NE(wpProduct, nullptr);
            StandIn::ProductSide(*wpProduct).ConnectFieldbus("LOCALIO", wpDriver);
            StandIn::ProductSide(*wpProduct).AttachSystemData(0, wData.back().get());
            ASSERT_TRUE(wpProduct->InitializeCommunication(wpDriver, Address(wClass.mAccepted[1])));
            ASSERT_TRUE(wpProduct->AddFieldbusRequest(0, 7, Service()));
            // Starting from 100, only the pulse counter adds to the value: 100 + 5 = 105. The
            // other classes replace it.
            wpProduct->SetInitialValue(0, 7, 100.0, false);
            wProducts.push_back(wpProduct);
        }
        EXPECT_EQ(wpDriver->GetActiveRequestNumber(), 4);

        wpInputs->UpdateLocalInput(eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2, std::string("5"));
        wpInputs->UpdateLocalInput(eLocalIoType::LOCALIO_ANALOG_INPUT2, std::string("20.2"));
        wpInputs->UpdateLocalInput(eLocalIoType::LOCALIO_TEMPERATURE_PT100, std::string("21.5"));
        wpInputs->UpdateLocalInput(eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2, true);

        // Both arrays follow the row order of ProductClasses, as do wData and wProducts.
        // Reordering that table means reordering these as well.
        const int scStatuses[] = {CoreModule::RAW_DATA_STATUS_VALID, CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE,
                                  CoreModule::RAW_DATA_STATUS_VALID, CoreModule::RAW_DATA_STATUS_VALID};
        const double scValues[] = {105.0, 0.0, 21.5, 1.0}; // 20.2 is above the analog window
        for (std::size_t wIndex = 0; wIndex < wData.size(); ++wIndex)
        {
            const auto wUpdates = wData[wIndex]->GetUpdates();
            ASSERT_EQ(wUpdates.size(), 1u) << ProductClasses()[wIndex].mProductType;
            EXPECT_EQ(wUpdates[0].mStatus, scStatuses[wIndex]);
            EXPECT_NEAR(wUpdates[0].mValue, scValues[wIndex], 1e-9);
        }

        // The products go first, while the driver is still alive to take their unsubscriptions;
        // the count of 0 confirms that all four arrived.
        wProducts.clear();
        EXPECT_EQ(wpDriver->GetActiveRequestNumber(), 0);
        wpDriver.reset();
        wDrivers.Clear();
    }
} // namespace
