// The local-I/O request container.
#include "ExtensionModule/Common/LocalIoContainer.h"

#include <utility>

namespace ExtensionModule
{
    LocalIoContainer::LocalIoContainer(bool aSubscribe, eLocalIoType aLocalIoType, std::uint16_t aServiceId,
                                       IContainer::ResultProcessingCallback aCallback)
        : mSubscribe(aSubscribe), mLocalIoType(aLocalIoType), mServiceId(aServiceId), mResultCallback(std::move(aCallback)),
          mRawDataFromFieldbus()
    {
    }

    LocalIoContainer::~LocalIoContainer() = default;

    void LocalIoContainer::ResultCallback()
    {
        // An empty callable does nothing rather than throwing: every product sets one.
        if (mResultCallback)
        {
            mResultCallback(this);
        }
    }

    void LocalIoContainer::FlushMe() {}

    void LocalIoContainer::SetSubscription(bool aSubscribe)
    {
        mSubscribe = aSubscribe;
    }

    bool LocalIoContainer::IsSubscription() const
    {
        return mSubscribe;
    }

    eLocalIoType LocalIoContainer::GetType() const
    {
        return mLocalIoType;
    }

    std::uint16_t LocalIoContainer::GetServiceId() const
    {
        return mServiceId;
    }

    CoreModule::RawData& LocalIoContainer::GetTheContainerRawData()
    {
        return mRawDataFromFieldbus;
    }
} // namespace ExtensionModule
