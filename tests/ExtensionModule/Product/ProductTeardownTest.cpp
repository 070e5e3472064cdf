// Every product class comes apart only once no answer or reading can reach it: the twenty Modbus
// classes and the four local-I/O classes, with a driver delivering on other threads, receivers that
// throw and a product that goes from inside its own delivery.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Bounded.h"
#include "ExtensionModule/ExtensionManager.h"
#include "ExtensionModule/Product/AnalogInput/AnalogInput.h"
#include "ExtensionModule/Product/BinaryInput/BinaryInput.h"
#include "ExtensionModule/Product/Bristow/Bristow.h"
#include "ExtensionModule/Product/Corbel/Corbel.h"
#include "ExtensionModule/Product/CustomModbusRtu/CustomModbusRtu.h"
#include "ExtensionModule/Product/Dunlin/Dunlin.h"
#include "ExtensionModule/Product/Fennel/Fennel.h"
#include "ExtensionModule/Product/FinalProduct.h"
#include "ExtensionModule/Product/Garnet/Garnet.h"
#include "ExtensionModule/Product/Hollin/Hollin.h"
#include "ExtensionModule/Product/Ivrel/Ivrel.h"
#include "ExtensionModule/Product/Jorvel/Jorvel.h"
#include "ExtensionModule/Product/Kirrin/Kirrin.h"
#include "ExtensionModule/Product/Larkspur/Larkspur.h"
#include "ExtensionModule/Product/Mistral/Mistral.h"
#include "ExtensionModule/Product/Nimbus/Nimbus.h"
#include "ExtensionModule/Product/Orrin/Orrin.h"
#include "ExtensionModule/Product/PulseCounter/PulseCounter.h"
#include "ExtensionModule/Product/Quenby/Quenby.h"
#include "ExtensionModule/Product/Rowan/Rowan.h"
#include "ExtensionModule/Product/Sorrel/Sorrel.h"
#include "ExtensionModule/Product/Tansy/Tansy.h"
#include "ExtensionModule/Product/TemperatureSensor/TemperatureSensor.h"
#include "ExtensionModule/Product/Wicken/Wicken.h"
#include "ExtensionModule/Product/Yarrow/Yarrow.h"
#include "LocalIo/FakeLocalIoDriver.h"
#include "PluginLoader.h"
#include "ProductModule/VirtualProduct.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "StandInObjects.h"

namespace
{
    using ExtensionModule::eFieldbusErrorType;
    using ExtensionModule::eLocalIoType;
    using ExtensionModule::FinalProduct;
    using ExtensionModule::LocalIoContainer;
    using ProductModule::VirtualProduct;
    using TestSupport::Eventually;
    using TestSupport::FinishWithin;

    // --- Drivers ----------------------------------------------------------------------------------

    // A "LOCALIO" driver that may deliver on any thread: a container is filed under its kind, and an
    // accepted unsubscription means no further call-back of it (one running on another thread is waited for).
    class ThreadedLocalIoDriver : public LocalIoProductTest::FakeLocalIoDriver
    {
    public:
        const eFieldbusErrorType Request(ExtensionModule::IContainer* apRequest) override
        {
            LocalIoContainer* wpContainer = dynamic_cast<LocalIoContainer*>(apRequest);
            if (wpContainer == nullptr)
            {
                return eFieldbusErrorType::NOT_SUPPORTED;
            }
            std::unique_lock<std::mutex> wLock(mMutex);
            if (wpContainer->IsSubscription())
            {
                return mFiled.emplace(wpContainer->GetType(), wpContainer).second ? eFieldbusErrorType::NO_ERROR
                                                                                  : eFieldbusErrorType::BAD_PARAMETERS;
            }
            for (auto wIt = mFiled.begin(); wIt != mFiled.end(); ++wIt)
            {
                if (wIt->second == wpContainer)
                {
                    mFiled.erase(wIt);
                    if (!mIdle.wait_for(wLock, TestSupport::gcBound, [&] { return !InFlightElsewhere(wpContainer); }))
                    {
                        ADD_FAILURE() << "a reading kept running past the unsubscription";
                    }
                    return eFieldbusErrorType::NO_ERROR;
                }
            }
            return eFieldbusErrorType::BAD_PARAMETERS;
        }

        // One reading for every filed container, on the calling thread. Return value: the readings handed over.
        int DeliverAll()
        {
            std::vector<LocalIoContainer*> wContainers;
            {
                std::lock_guard<std::mutex> wLock(mMutex);
                for (const auto& wEntry : mFiled)
                {
                    wContainers.push_back(wEntry.second);
                    mInFlight.emplace(wEntry.second, std::this_thread::get_id());
                }
            }
            int wCount = 0;
            for (LocalIoContainer* wpContainer : wContainers)
            {
                // Cleared also when the receiver throws; the container itself may be gone by then.
                struct sLanded
                {
                    ThreadedLocalIoDriver& mrDriver;
                    const LocalIoContainer* mpContainer;
                    ~sLanded() { mrDriver.Landed(mpContainer); }
                } wLanded{*this, wpContainer};
                wpContainer->GetTheContainerRawData().SetRawBytes(BytesFor(wpContainer->GetType()));
                wpContainer->ResultCallback();
                ++wCount;
            }
            return wCount;
        }

        bool HoldsNothing()
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            return mFiled.empty();
        }

    private:
        // A reading of each kind that every class hands over: 1 count, 5.000 mA, 23.45 degrees, on.
        static CoreModule::RawData::UndecodedRawDataType BytesFor(eLocalIoType aType)
        {
            switch (aType)
            {
            case eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1:
            case eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2:
                return {0x01};
            case eLocalIoType::LOCALIO_ANALOG_INPUT1:
            case eLocalIoType::LOCALIO_ANALOG_INPUT2:
                return {0x88, 0x13, 0x00, 0x00}; // 5000
            case eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL:
            case eLocalIoType::LOCALIO_TEMPERATURE_PT100:
                return {0x29, 0x09, 0x00, 0x00}; // 2345
            default:
                return {0x01, 0x00, 0x00, 0x00};
            }
        }

        bool InFlightElsewhere(const LocalIoContainer* apContainer) const
        {
            const auto wRange = mInFlight.equal_range(apContainer);
            for (auto wIt = wRange.first; wIt != wRange.second; ++wIt)
            {
                if (wIt->second != std::this_thread::get_id())
                {
                    return true;
                }
            }
            return false;
        }

        void Landed(const LocalIoContainer* apContainer)
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            const auto wRange = mInFlight.equal_range(apContainer);
            for (auto wIt = wRange.first; wIt != wRange.second; ++wIt)
            {
                if (wIt->second == std::this_thread::get_id())
                {
                    mInFlight.erase(wIt);
                    break;
                }
            }
            mIdle.notify_all();
        }

        std::mutex mMutex;
        std::condition_variable mIdle;
        std::map<eLocalIoType, LocalIoContainer*> mFiled;
        std::multimap<const LocalIoContainer*, std::thread::id> mInFlight;
    };

    // What a test does with the driver of a product's family.
    class Bench
    {
    public:
        virtual ~Bench() = default;
        // Binds the product to the driver and gives it requests that are answered.
        virtual void Connect(VirtualProduct& arProduct) = 0;
        // One answer or reading for everything the driver holds, on the calling thread; how many.
        virtual int DeliverAll() = 0;
        virtual bool HoldsNothing() = 0;
    };

    class ModbusBench : public Bench
    {
    public:
        void Connect(VirtualProduct& arProduct) override
        {
            ASSERT_TRUE(arProduct.InitializeCommunication(mpDriver, {{"address", "5"}}));
            for (std::uint16_t wId = 1; wId <= 3; ++wId)
            {
                ConfigurationModule::sServiceConfigType wService;
                wService.mConfigured = true;
                wService.mAccessConfigured = true;
                wService.mAddress = static_cast<std::uint16_t>(100 + wId);
                wService.mLength = 1;
                wService.mFormatId = ConfigurationModule::VALUE_FORMAT_U16;
                ASSERT_TRUE(arProduct.AddFieldbusRequest(0, wId, wService));
            }
        }
        int DeliverAll() override
        {
            int wCount = 0;
            for (std::uint64_t wId : mpDriver->LiveIds())
            {
                wCount += mpDriver->AnswerWithRegisters(wId, [](std::uint16_t) { return 7; }) ? 1 : 0;
            }
            return wCount;
        }
        bool HoldsNothing() override { return mpDriver->LiveIds().empty(); }

    private:
        std::shared_ptr<TestSupport::ScriptedModbusDriver> mpDriver = std::make_shared<TestSupport::ScriptedModbusDriver>();
    };

    class LocalIoBench : public Bench
    {
    public:
        explicit LocalIoBench(eLocalIoType aType) : mType(aType) {}
        void Connect(VirtualProduct& arProduct) override
        {
            StandIn::ProductSide(arProduct).ConnectFieldbus("LOCALIO", mpDriver);
            ASSERT_TRUE(arProduct.InitializeCommunication(mpDriver, {{"address", std::to_string(static_cast<int>(mType))}}));
            ConfigurationModule::sServiceConfigType wService;
            wService.mConfigured = true;
            wService.mResolution = 1.0;
            wService.mUnitId = 1;
            ASSERT_TRUE(arProduct.AddFieldbusRequest(0, 7, wService));
            // A pulse counter hands nothing over before it has a start value.
            arProduct.SetInitialValue(0, 7, 0.0, false);
        }
        int DeliverAll() override { return mpDriver->DeliverAll(); }
        bool HoldsNothing() override { return mpDriver->HoldsNothing(); }

    private:
        eLocalIoType mType;
        std::shared_ptr<ThreadedLocalIoDriver> mpDriver = std::make_shared<ThreadedLocalIoDriver>();
    };

    // --- The product as a test sees it ---------------------------------------------------------

    // What the receivers and the product's own teardown saw.
    struct sProbe
    {
        std::atomic<bool> mComingApart{false};
        std::atomic<int> mDeliveries{0};
        std::atomic<int> mDeliveriesWhileComingApart{0};
        // Runs inside the backend's receiver, after it took (or refused) the value.
        std::function<void(CoreModule::RawData&)> mOnReceived;
        // Runs in the product class's own destructor.
        std::function<void()> mOnOwnTeardown;
    };

    // A product class with a destructor of its own, as any class may write, and the backend's value
    // receiver in view. Under the final type its destructor is the first after the final type's.
    template <class TProduct> class Probed : public TProduct
    {
    public:
        ~Probed() override
        {
            if (mpProbe != nullptr)
            {
                mpProbe->mComingApart = true;
                if (mpProbe->mOnOwnTeardown)
                {
                    mpProbe->mOnOwnTeardown();
                }
            }
        }

        bool UpdateSystemDataFromRawData(CoreModule::RawData& arData) override
        {
            sProbe* wpProbe = mpProbe;
            const bool wTaken = ProductModule::VirtualProduct::UpdateSystemDataFromRawData(arData);
            ++wpProbe->mDeliveries;
            if (wpProbe->mComingApart)
            {
                ++wpProbe->mDeliveriesWhileComingApart;
            }
            if (wpProbe->mOnReceived)
            {
                // May destroy this product: nothing of it is touched afterwards.
                wpProbe->mOnReceived(arData);
            }
            return wTaken;
        }

        sProbe* mpProbe = nullptr;
    };

    struct sProductRow
    {
        const char* mClass;
        const char* mPlugin;
        std::function<std::unique_ptr<Bench>()> mBench;
        std::function<VirtualProduct*(sProbe&)> mProbed; // the class under its final type, probed
    };

    std::ostream& operator<<(std::ostream& arStream, const sProductRow& arRow)
    {
        return arStream << arRow.mClass;
    }

    template <class TProduct> std::function<VirtualProduct*(sProbe&)> ProbedOf()
    {
        return [](sProbe& arProbe) {
            auto* wpProduct = new FinalProduct<Probed<TProduct>>();
            wpProduct->mpProbe = &arProbe;
            return static_cast<VirtualProduct*>(wpProduct);
        };
    }

    std::function<std::unique_ptr<Bench>()> Modbus()
    {
        return [] { return std::unique_ptr<Bench>(new ModbusBench()); };
    }

    std::function<std::unique_ptr<Bench>()> LocalIo(eLocalIoType aType)
    {
        return [aType] { return std::unique_ptr<Bench>(new LocalIoBench(aType)); };
    }

    const sProductRow gscModbusRows[] = {
        {"Bristow", "bristow-plugin", Modbus(), ProbedOf<ExtensionModule::Bristow>()},
        {"CustomModbusRtu", "custom-modbus-rtu-plugin", Modbus(), ProbedOf<ExtensionModule::CustomModbusRtu>()},
        {"Corbel", "corbel-plugin", Modbus(), ProbedOf<ExtensionModule::Corbel>()},
        {"Dunlin", "dunlin-plugin", Modbus(), ProbedOf<ExtensionModule::Dunlin>()},
        {"Fennel", "fennel-plugin", Modbus(), ProbedOf<ExtensionModule::Fennel>()},
        {"Garnet", "garnet-plugin", Modbus(), ProbedOf<ExtensionModule::Garnet>()},
        {"Hollin", "hollin-plugin", Modbus(), ProbedOf<ExtensionModule::Hollin>()},
        {"Ivrel", "ivrel-plugin", Modbus(), ProbedOf<ExtensionModule::Ivrel>()},
        {"Jorvel", "jorvel-plugin", Modbus(), ProbedOf<ExtensionModule::Jorvel>()},
        {"Kirrin", "kirrin-plugin", Modbus(), ProbedOf<ExtensionModule::Kirrin>()},
        {"Larkspur", "larkspur-plugin", Modbus(), ProbedOf<ExtensionModule::Larkspur>()},
        {"Mistral", "mistral-plugin", Modbus(), ProbedOf<ExtensionModule::Mistral>()},
        {"Nimbus", "nimbus-plugin", Modbus(), ProbedOf<ExtensionModule::Nimbus>()},
        {"Orrin", "orrin-plugin", Modbus(), ProbedOf<ExtensionModule::Orrin>()},
        {"Quenby", "quenby-plugin", Modbus(), ProbedOf<ExtensionModule::Quenby>()},
        {"Rowan", "rowan-plugin", Modbus(), ProbedOf<ExtensionModule::Rowan>()},
        {"Sorrel", "sorrel-plugin", Modbus(), ProbedOf<ExtensionModule::Sorrel>()},
        {"Wicken", "wicken-plugin", Modbus(), ProbedOf<ExtensionModule::Wicken>()},
        {"Tansy", "tansy-plugin", Modbus(), ProbedOf<ExtensionModule::Tansy>()},
        {"Yarrow", "yarrow-plugin", Modbus(), ProbedOf<ExtensionModule::Yarrow>()},
    };

    const sProductRow gscLocalIoRows[] = {
        {"PulseCounter", "pulse-counter-plugin", LocalIo(eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1),
         ProbedOf<ExtensionModule::PulseCounter>()},
        {"AnalogInput", "analog-input-plugin", LocalIo(eLocalIoType::LOCALIO_ANALOG_INPUT1),
         ProbedOf<ExtensionModule::AnalogInput>()},
        {"TemperatureSensor", "temperature-sensor-plugin", LocalIo(eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL),
         ProbedOf<ExtensionModule::TemperatureSensor>()},
        {"BinaryInput", "binary-input-plugin", LocalIo(eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1),
         ProbedOf<ExtensionModule::BinaryInput>()},
    };

    std::string RowName(const ::testing::TestParamInfo<sProductRow>& arInfo)
    {
        return arInfo.param.mClass;
    }

    class ProductTeardown : public ::testing::TestWithParam<sProductRow>
    {
    protected:
        void SetUp() override { StandIn::Reset(); }
        void TearDown() override { StandIn::Reset(); }
    };

    // The class's own destructor asks the driver, on another thread, for one more answer to everything
    // the product still has filed: none may reach the product, which is no longer whole.
    void ExpectOwnTeardownUnreached(Bench& arBench, std::unique_ptr<VirtualProduct> apProduct, sProbe& arProbe)
    {
        arBench.Connect(*apProduct);
        EXPECT_GT(arBench.DeliverAll(), 0);
        const int wBefore = arProbe.mDeliveries;
        EXPECT_GT(wBefore, 0);

        int wLateAnswers = -1;
        arProbe.mOnOwnTeardown = [&] {
            FinishWithin("a delivery during the teardown", [&] { wLateAnswers = arBench.DeliverAll(); });
        };
        apProduct.reset();

        EXPECT_GT(wLateAnswers, 0) << "the driver held nothing to answer any more";
        EXPECT_EQ(0, arProbe.mDeliveriesWhileComingApart.load());
        EXPECT_EQ(wBefore, arProbe.mDeliveries.load());
        EXPECT_TRUE(arBench.HoldsNothing());
    }

    TEST_P(ProductTeardown, NothingReachesTheClassOwnTeardown)
    {
        sProbe wProbe;
        std::unique_ptr<Bench> wpBench = GetParam().mBench();
        ExpectOwnTeardownUnreached(*wpBench, std::unique_ptr<VirtualProduct>(GetParam().mProbed(wProbe)), wProbe);
    }

    TEST_P(ProductTeardown, NothingReachesTheOwnTeardownOfAClone)
    {
        sProbe wProbe;
        std::unique_ptr<VirtualProduct> wpOriginal(GetParam().mProbed(wProbe));
        std::unique_ptr<VirtualProduct> wpClone(wpOriginal->Clone());
        ASSERT_NE(nullptr, wpClone);
        EXPECT_EQ(typeid(*wpOriginal), typeid(*wpClone));
        wpOriginal.reset();
        wProbe.mComingApart = false;

        std::unique_ptr<Bench> wpBench = GetParam().mBench();
        ExpectOwnTeardownUnreached(*wpBench, std::move(wpClone), wProbe);
    }

    // What the backend's receiver does from inside a delivery.
    class ReceiverInDelivery : public ProductTeardown
    {
    };

    // A receiver that throws: the exception reaches the driver, the next answer is delivered, and the
    // product then goes without waiting for the delivery that threw.
    TEST_P(ReceiverInDelivery, AThrowingReceiverLeavesTheWayOpen)
    {
        sProbe wProbe;
        std::unique_ptr<Bench> wpBench = GetParam().mBench();
        std::unique_ptr<VirtualProduct> wpProduct(GetParam().mProbed(wProbe));
        wpBench->Connect(*wpProduct);
        wProbe.mOnReceived = [](CoreModule::RawData&) { throw std::runtime_error("receiver failed"); };

        FinishWithin("a throwing delivery", [&] { EXPECT_THROW(wpBench->DeliverAll(), std::runtime_error); });
        EXPECT_EQ(1, wProbe.mDeliveries.load());

        wProbe.mOnReceived = nullptr;
        FinishWithin("the next delivery", [&] { EXPECT_GT(wpBench->DeliverAll(), 0); });
        EXPECT_GT(wProbe.mDeliveries.load(), 1);

        FinishWithin("the destruction", [&] { wpProduct.reset(); });
        EXPECT_TRUE(wpBench->HoldsNothing());
    }

    // The backend lets the product go from inside a delivery: nothing waits for itself, and what the
    // delivery runs in is freed only after it returned (AddressSanitizer sees the rest).
    TEST_P(ReceiverInDelivery, AProductLetGoFromInsideItsOwnDelivery)
    {
        sProbe wProbe;
        std::unique_ptr<Bench> wpBench = GetParam().mBench();
        std::unique_ptr<VirtualProduct> wpProduct(GetParam().mProbed(wProbe));
        wpBench->Connect(*wpProduct);
        wProbe.mOnReceived = [&wpProduct](CoreModule::RawData&) { wpProduct.reset(); };

        FinishWithin("a delivery that destroys its product", [&] { wpBench->DeliverAll(); });
        EXPECT_EQ(nullptr, wpProduct);
        EXPECT_EQ(1, wProbe.mDeliveries.load());
        EXPECT_EQ(0, wProbe.mDeliveriesWhileComingApart.load());
        EXPECT_TRUE(wpBench->HoldsNothing());
    }

    // The backend withdraws the service while it takes (here: refuses) its value: the delivery still
    // runs in the withdrawn request, which is freed only after it returned (AddressSanitizer sees the rest).
    TEST_P(ReceiverInDelivery, AServiceWithdrawnFromInsideItsOwnDelivery)
    {
        sProbe wProbe;
        std::unique_ptr<Bench> wpBench = GetParam().mBench();
        std::unique_ptr<VirtualProduct> wpProduct(GetParam().mProbed(wProbe));
        wpBench->Connect(*wpProduct);
        std::vector<bool> wRemovals;
        wProbe.mOnReceived = [&](CoreModule::RawData& arData) {
            wRemovals.push_back(wpProduct->RemoveFieldbusRequest(arData.GetChannel(), arData.GetIdentifier()));
        };

        FinishWithin("a delivery that withdraws its service", [&] { wpBench->DeliverAll(); });
        EXPECT_EQ(std::vector<bool>(static_cast<std::size_t>(wProbe.mDeliveries.load()), true), wRemovals);
        EXPECT_GT(wProbe.mDeliveries.load(), 0);
        EXPECT_TRUE(wpBench->HoldsNothing());

        // Nothing is left to answer, and the product goes as any other.
        EXPECT_EQ(0, wpBench->DeliverAll());
        FinishWithin("the destruction", [&] { wpProduct.reset(); });
    }

    // The product the plug-in registers, destroyed while a driver thread delivers without pause: every
    // delivery meets the whole product, and none comes after the destructor returned.
    TEST_P(ProductTeardown, DestroyedWhileTheDriverDelivers)
    {
        TestSupport::PluginLoader wPlugin(GetParam().mPlugin);
        ASSERT_TRUE(wPlugin.IsLoaded()) << wPlugin.Error();
        ASSERT_NE(nullptr, wPlugin.Register());

        for (int wRound = 0; wRound < 5; ++wRound)
        {
            std::shared_ptr<VirtualProduct> wpProduct;
            {
                StandIn::ExtensionManager wManager;
                ASSERT_TRUE(wPlugin.Register()(wManager, 1));
                ASSERT_EQ(1u, wManager.GetProducts().size());
                wpProduct = wManager.GetProducts().front().second;
            }
            std::unique_ptr<Bench> wpBench = GetParam().mBench();
            wpBench->Connect(*wpProduct);

            const std::string wWholeType = typeid(*wpProduct).name();
            std::atomic<int> wDeliveries{0};
            std::atomic<int> wPartialType{0};
            std::atomic<int> wAfterDestructor{0};
            std::atomic<bool> wDestroyed{false};
            StandIn::SetRawDataObserver([&](VirtualProduct& arProduct, const CoreModule::RawData&, CoreModule::eSystemDataType) {
                ++wDeliveries;
                if (wWholeType != typeid(arProduct).name())
                {
                    ++wPartialType;
                }
                if (wDestroyed)
                {
                    ++wAfterDestructor;
                }
            });

            std::atomic<bool> wStop{false};
            std::atomic<int> wRounds{0};
            std::thread wDriverThread([&] {
                while (!wStop)
                {
                    wpBench->DeliverAll();
                    ++wRounds;
                }
            });
            EXPECT_TRUE(Eventually([&] { return wDeliveries >= 3; })) << "no answers arrived";
            wpProduct.reset();
            wDestroyed = true;
            const int wRoundsAtDestruction = wRounds;
            EXPECT_TRUE(Eventually([&] { return wRounds >= wRoundsAtDestruction + 3; })) << "the driver thread stalled";
            wStop = true;
            wDriverThread.join();
            StandIn::SetRawDataObserver(nullptr);

            EXPECT_EQ(0, wPartialType.load());
            EXPECT_EQ(0, wAfterDestructor.load());
            EXPECT_TRUE(wpBench->HoldsNothing());
        }
    }

    INSTANTIATE_TEST_SUITE_P(Modbus, ProductTeardown, ::testing::ValuesIn(gscModbusRows), RowName);
    INSTANTIATE_TEST_SUITE_P(LocalIo, ProductTeardown, ::testing::ValuesIn(gscLocalIoRows), RowName);
    INSTANTIATE_TEST_SUITE_P(LocalIo, ReceiverInDelivery, ::testing::ValuesIn(gscLocalIoRows), RowName);
    INSTANTIATE_TEST_SUITE_P(Modbus, ReceiverInDelivery, ::testing::ValuesIn(gscModbusRows), RowName);
} // namespace
