// Member containers of each register group and each group's service count.
#include "ExtensionModule/Access/PelServices.h"

#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    PelServices::PelServices() = default;

    PelServices::PelServices(const PelServices& aOther) = default;

    PelServices& PelServices::operator=(const PelServices& aOther)
    {
        if (this != &aOther)
        {
            mServiceContainerByGroupMap = aOther.mServiceContainerByGroupMap;
            mServiceNumberByGroupMap = aOther.mServiceNumberByGroupMap;
        }
        return *this;
    }

    PelServices::~PelServices()
    {
        // The containers belong to the access layer.
        mServiceContainerByGroupMap.clear();
        mServiceNumberByGroupMap.clear();
    }

    void PelServices::SetServiceContainer(std::uint16_t aId, ModbusContainer* apContainer)
    {
        // A null member could never be answered or matched, and RemoveService would dereference it.
        if (apContainer == nullptr)
        {
            return;
        }
        mServiceContainerByGroupMap[aId].push_front(apContainer);
    }

    bool PelServices::GetServicesContainerList(std::uint16_t aId, ContainerListType& arServiceList) const
    {
        auto wIt = mServiceContainerByGroupMap.find(aId);
        if (wIt == mServiceContainerByGroupMap.end())
        {
            return false;
        }
        arServiceList = wIt->second;
        return true;
    }

    bool PelServices::RemoveService(std::uint16_t aChannel, std::uint16_t aServiceId, std::uint16_t& arGroupId)
    {
        for (auto wGroupIt = mServiceContainerByGroupMap.begin(); wGroupIt != mServiceContainerByGroupMap.end(); ++wGroupIt)
        {
            auto& wList = wGroupIt->second;
            for (auto wIt = wList.begin(); wIt != wList.end(); ++wIt)
            {
                CoreModule::RawData& wData = (*wIt)->GetTheContainerRawData();
                if (wData.GetChannel() == aChannel && wData.GetIdentifier() == aServiceId)
                {
                    const std::uint16_t wGroupId = wGroupIt->first;
                    arGroupId = wGroupId;
                    wList.erase(wIt);
                    DecServiceNumber(wGroupId);
                    if (wList.empty())
                    {
                        mServiceContainerByGroupMap.erase(wGroupIt);
                    }
                    return true;
                }
            }
        }
        return false;
    }

    void PelServices::IncServiceNumber(std::uint16_t aId)
    {
        ++mServiceNumberByGroupMap[aId];
    }

    void PelServices::DecServiceNumber(std::uint16_t aId)
    {
        auto wIt = mServiceNumberByGroupMap.find(aId);
        if (wIt == mServiceNumberByGroupMap.end())
        {
            return;
        }
        if (--wIt->second == 0)
        {
            mServiceNumberByGroupMap.erase(wIt);
        }
    }

    std::uint16_t PelServices::GetServicesNumber(std::uint16_t aId) const
    {
        auto wIt = mServiceNumberByGroupMap.find(aId);
        return wIt == mServiceNumberByGroupMap.end() ? 0 : wIt->second;
    }
}
