// One access layer on the scripted driver with recording receivers, and the service and setting records the
// access-layer tests add; shared by the access-layer fixture and the hardening harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AccessRecords.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ScriptedModbusDriver.h"
#include "VormModbusRtuInspector.h"

namespace TestSupport
{
    // One delivery to a receiver, copied at the moment of the call.
    struct sDelivery
    {
        CoreModule::eSystemDataType mType;
        CoreModule::RawData mData;
    };

    // What the receivers do after recording a delivery: given the data alone, or the receiver's type and the data.
    class DeliveryHook
    {
    public:
        using DataHook = std::function<void(CoreModule::RawData&)>;
        using TypedHook = std::function<void(CoreModule::eSystemDataType, CoreModule::RawData&)>;

        DeliveryHook& operator=(std::nullptr_t)
        {
            mHook = nullptr;
            return *this;
        }

        DeliveryHook& operator=(DataHook aHook)
        {
            mHook = nullptr;
            if (aHook)
            {
                mHook = [wHook = std::move(aHook)](CoreModule::eSystemDataType, CoreModule::RawData& arData) { wHook(arData); };
            }
            return *this;
        }

        DeliveryHook& operator=(TypedHook aHook)
        {
            mHook = std::move(aHook);
            return *this;
        }

        explicit operator bool() const { return static_cast<bool>(mHook); }

        void operator()(CoreModule::eSystemDataType aType, CoreModule::RawData& arData) const { mHook(aType, arData); }

    private:
        TypedHook mHook;
    };

    class AccessLayerRig
    {
    public:
        // arProductType: the product type the access layer is made for (log texts may carry it).
        explicit AccessLayerRig(const std::string& arProductType)
            : mpAccess(std::make_unique<ExtensionModule::VormModbusRtu>(
                  arProductType, [this](CoreModule::RawData& arData) { Record(CoreModule::ServiceType, arData); },
                  [this](CoreModule::RawData& arData) { Record(CoreModule::SettingType, arData); }))
        {
        }

        AccessLayerRig(const AccessLayerRig&) = delete;
        AccessLayerRig& operator=(const AccessLayerRig&) = delete;

        bool Connect(const std::string& arAddress) { return mpAccess->Initialize(mpDriver, {{"address", arAddress}}); }

        // Destroys the access layer; the driver lives on with whatever the access layer left with it.
        void DestroyAccess() { mpAccess.reset(); }

        std::vector<sDelivery> Deliveries()
        {
            std::lock_guard<std::mutex> wLock(mDeliveryMutex);
            return mDeliveries;
        }

        void ClearDeliveries()
        {
            std::lock_guard<std::mutex> wLock(mDeliveryMutex);
            mDeliveries.clear();
        }

        // The identifier under which the driver serves the request of that channel and identifier; 0 when none.
        std::uint64_t LiveIdOf(std::uint16_t aChannel, std::uint16_t aId)
        {
            for (const auto& wEntry : mpDriver->LiveRequests())
            {
                CoreModule::RawData& wrData = wEntry.second->GetTheContainerRawData();
                if (wrData.GetChannel() == aChannel && wrData.GetIdentifier() == aId)
                {
                    return wEntry.first;
                }
            }
            return 0;
        }

        std::string Consistency() { return ExtensionModule::VormModbusRtuInspector::CheckConsistency(*mpAccess, *mpDriver); }

        // The receivers: record the delivery, then call the hook outside the lock, since it may call the access layer.
        void Record(CoreModule::eSystemDataType aType, CoreModule::RawData& arData)
        {
            DeliveryHook wOnDelivery;
            {
                std::lock_guard<std::mutex> wLock(mDeliveryMutex);
                mDeliveries.push_back({aType, arData});
                wOnDelivery = mOnDelivery;
            }
            if (wOnDelivery)
            {
                wOnDelivery(aType, arData);
            }
        }

        std::shared_ptr<ScriptedModbusDriver> mpDriver = std::make_shared<ScriptedModbusDriver>();
        std::mutex mDeliveryMutex;
        std::vector<sDelivery> mDeliveries;
        // What the receivers do after recording a delivery (remove, add, throw, check); set before the answers.
        DeliveryHook mOnDelivery;
        // Declared after the driver, so that it is torn down while the driver still lives.
        std::unique_ptr<ExtensionModule::VormModbusRtu> mpAccess;
    };
} // namespace TestSupport
