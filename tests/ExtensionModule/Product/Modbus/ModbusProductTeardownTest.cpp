// Destroying a Modbus product while its driver keeps answering on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ExtensionModule/Product/Bristow/Bristow.h"
#include "ExtensionModule/Product/Corbel/Corbel.h"
#include "ExtensionModule/Product/Fennel/Fennel.h"
#include "ModbusProductFixture.h"

namespace
{
    using namespace ModbusProductTest;

    // Races the destruction of a product against a thread that answers its requests without pause.
    // Each of the twenty rounds builds a product with four live requests, waits until answers are
    // flowing, deletes it and counts what still arrives afterwards. An observer on the backend
    // side does the counting through atomics, since it is called from the answering thread. The
    // function returns void because the ASSERT macros need that.
    template <class TProduct>
    void DestroyWhileAnswering()
    {
        for (int wRound = 0; wRound < 20; ++wRound)
        {
            auto wpDriver = std::make_shared<ScriptedModbusDriver>();
            std::atomic<bool> wDestroyed{false};
            std::atomic<int> wLateDeliveries{0};
            std::atomic<int> wDeliveries{0};
            StandIn::SetRawDataObserver([&](ProductModule::VirtualProduct&, const CoreModule::RawData&, CoreModule::eSystemDataType) {
                ++wDeliveries;
                if (wDestroyed)
                {
                    ++wLateDeliveries;
                }
            });

            ProductModule::VirtualProduct* wpProduct = new TProduct();
            ASSERT_TRUE(wpProduct->InitializeCommunication(wpDriver, {{"address", "5"}}));
            for (std::uint16_t wId = 1; wId <= 3; ++wId)
            {
                // Gives the ids 1 to 3 the registers 101 to 103.
                ASSERT_TRUE(wpProduct->AddFieldbusRequest(0, wId, Service(static_cast<std::uint16_t>(100 + wId))));
            }
            ASSERT_TRUE(wpProduct->AddFieldbusRequest(0, 9, Setting(200)));

            std::atomic<bool> wStop{false};
            std::thread wAnswers([&] {
                while (!wStop)
                {
                    // The list may be out of date by the time an id is answered; the result is
                    // therefore not checked.
                    for (std::uint64_t wId : wpDriver->LiveIds())
                    {
                        wpDriver->AnswerWithRegisters(wId, [](std::uint16_t) { return 7; });
                    }
                }
            });
            // Deleting earlier could miss the race, because the thread might not have started yet.
            while (wDeliveries < 4)
            {
                std::this_thread::yield();
            }
            delete wpProduct;
            // Set only after delete has returned, so deliveries during the destructor are not
            // counted as late.
            wDestroyed = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            wStop = true;
            wAnswers.join();

            EXPECT_EQ(wLateDeliveries.load(), 0);
            EXPECT_TRUE(wpDriver->LiveIds().empty());
            // The observer refers to locals of this round and must go before they do.
            StandIn::SetRawDataObserver(nullptr);
        }
    }

    TEST(ModbusProductTeardown, NoAnswerReachesAProductBeingDestroyed)
    {
        DestroyWhileAnswering<ExtensionModule::Bristow>();
        DestroyWhileAnswering<ExtensionModule::Corbel>();
        DestroyWhileAnswering<ExtensionModule::Fennel>();
    }
}
