// A small "LOCALIO" driver for the product tests: files one container per kind, finds a container of an
// unsubscription wherever it is filed, records every call, and delivers readings as driver and backend do.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CoreModule/RawData.h"
#include "ExtensionModule/Common/LocalIoContainer.h"
#include "IdleFieldbusDriver.h"

namespace LocalIoProductTest
{
    using ExtensionModule::eFieldbusErrorType;
    using ExtensionModule::eLocalIoType;
    using ExtensionModule::LocalIoContainer;

    // The operations it does not define do nothing.
    class FakeLocalIoDriver : public StandIn::IdleFieldbusDriver
    {
    public:
        struct sRequestCall
        {
            LocalIoContainer* mpContainer;
            bool mSubscribe;
            eLocalIoType mType;
            std::uint16_t mServiceId;
        };

        explicit FakeLocalIoDriver(const std::string& arName = "LOCALIO") : mName(arName) {}

        // Steering.
        void SetRefuseRequests(bool aRefuse) { mRefuseRequests = aRefuse; }

        // What the products did.
        const std::vector<sRequestCall>& Requests() const { return mRequests; }
        const std::vector<std::pair<int, int>>& Renewals() const { return mRenewals; }
        int GetNameCalls() const { return mGetNameCalls; }
        const std::map<eLocalIoType, LocalIoContainer*>& Filed() const { return mFiled; }
        LocalIoContainer* FiledUnder(eLocalIoType aType) const
        {
            auto wIt = mFiled.find(aType);
            return wIt == mFiled.end() ? nullptr : wIt->second;
        }
        // Takes a container out of the table without ending its subscription at the product.
        LocalIoContainer* Forget(eLocalIoType aType)
        {
            LocalIoContainer* wpContainer = FiledUnder(aType);
            mFiled.erase(aType);
            return wpContainer;
        }

        // A reading as the driver hands it over: new raw bytes in the filed container, then the backend runs the
        // container's result callback. Return value: false when nothing is filed under the kind.
        bool Deliver(eLocalIoType aType, const CoreModule::RawData::UndecodedRawDataType& arBytes)
        {
            LocalIoContainer* wpContainer = FiledUnder(aType);
            if (wpContainer == nullptr)
            {
                return false;
            }
            wpContainer->GetTheContainerRawData().SetRawBytes(arBytes);
            wpContainer->ResultCallback();
            return true;
        }

        const eFieldbusErrorType Request(ExtensionModule::IContainer* apRequest) override
        {
            LocalIoContainer* wpContainer = dynamic_cast<LocalIoContainer*>(apRequest);
            if (wpContainer == nullptr)
            {
                return eFieldbusErrorType::NOT_SUPPORTED;
            }
            mRequests.push_back(
                {wpContainer, wpContainer->IsSubscription(), wpContainer->GetType(), wpContainer->GetServiceId()});
            if (mRefuseRequests)
            {
                return eFieldbusErrorType::BAD_PARAMETERS;
            }
            if (wpContainer->IsSubscription())
            {
                if (mFiled.count(wpContainer->GetType()) != 0)
                {
                    return eFieldbusErrorType::BAD_PARAMETERS;
                }
                mFiled[wpContainer->GetType()] = wpContainer;
                return eFieldbusErrorType::NO_ERROR;
            }
            for (auto wIt = mFiled.begin(); wIt != mFiled.end(); ++wIt)
            {
                if (wIt->second == wpContainer)
                {
                    mFiled.erase(wIt);
                    return eFieldbusErrorType::NO_ERROR;
                }
            }
            return eFieldbusErrorType::BAD_PARAMETERS;
        }

        void RenewRegistration(int aOldType, int aNewType) override
        {
            mRenewals.emplace_back(aOldType, aNewType);
            auto wIt = mFiled.find(static_cast<eLocalIoType>(aOldType));
            if (wIt != mFiled.end() && aOldType != aNewType)
            {
                mFiled[static_cast<eLocalIoType>(aNewType)] = wIt->second;
                mFiled.erase(wIt);
            }
        }

        const std::string GetName() const override
        {
            ++mGetNameCalls;
            return mName;
        }

        const std::string GetVersion() const override { return "test"; }
        const int GetActiveRequestNumber() override { return static_cast<int>(mFiled.size()); }

    private:
        std::string mName;
        bool mRefuseRequests = false;
        mutable int mGetNameCalls = 0;
        std::vector<sRequestCall> mRequests;
        std::vector<std::pair<int, int>> mRenewals;
        std::map<eLocalIoType, LocalIoContainer*> mFiled;
    };
} // namespace LocalIoProductTest
