// The local-I/O request container.
#include "ExtensionModule/Common/LocalIoContainer.h"

#include <utility>

namespace ExtensionModule
{
    namespace
    {
        // The declared fields, in their order: the driver and the products, built apart, agree on them.
        struct sDeclaredLocalIoContainer
        {
            virtual ~sDeclaredLocalIoContainer() = default;
            bool mSubscribe;
            eLocalIoType mLocalIoType;
            std::uint16_t mServiceId;
            IContainer::ResultProcessingCallback mResultCallback;
            CoreModule::RawData mRawDataFromFieldbus;
        };
        static_assert(sizeof(LocalIoContainer) == sizeof(sDeclaredLocalIoContainer),
                      "the container holds its declared fields and nothing else");
        static_assert(alignof(LocalIoContainer) == alignof(sDeclaredLocalIoContainer),
                      "the container holds its declared fields and nothing else");
    } // namespace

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
