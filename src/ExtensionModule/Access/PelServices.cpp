// Member containers of each register group and each group's service count.
#include "ExtensionModule/Access/PelServices.h"

#include <algorithm>

#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    namespace
    {
        std::uint32_t StampOf(std::uint16_t aChannel, std::uint16_t aServiceId)
        {
            return (static_cast<std::uint32_t>(aChannel) << 16) | aServiceId;
        }

        std::uint32_t StampOf(ModbusContainer* apContainer)
        {
            CoreModule::RawData& wrData = apContainer->GetTheContainerRawData();
            return StampOf(wrData.GetChannel(), wrData.GetIdentifier());
        }
    } // namespace

    PelServices::PelServices() = default;

    PelServices::PelServices(const PelServices& aOther) = default;

    PelServices& PelServices::operator=(const PelServices& aOther)
    {
        if (this != &aOther)
        {
            mServiceContainerByGroupMap = aOther.mServiceContainerByGroupMap;
            mServiceNumberByGroupMap = aOther.mServiceNumberByGroupMap;
            mGroupsOfStamp = aOther.mGroupsOfStamp;
            ++mRevision;
        }
        return *this;
    }

    PelServices::~PelServices()
    {
        // The containers belong to the access layer.
        mServiceContainerByGroupMap.clear();
        mServiceNumberByGroupMap.clear();
        mGroupsOfStamp.clear();
    }

    void PelServices::SetServiceContainer(std::uint16_t aId, ModbusContainer* apContainer)
    {
        // A null member could never be answered or matched, and RemoveService would dereference it.
        if (apContainer == nullptr)
        {
            return;
        }
        mServiceContainerByGroupMap[aId].push_front(apContainer);
        ++mGroupsOfStamp[StampOf(apContainer)][aId];
        ++mRevision;
    }

    ModbusContainer* PelServices::FindService(std::uint16_t aChannel, std::uint16_t aServiceId, std::uint16_t& arGroupId) const
    {
        auto wStampIt = mGroupsOfStamp.find(StampOf(aChannel, aServiceId));
        if (wStampIt == mGroupsOfStamp.end())
        {
            return nullptr;
        }
        // The lowest group holding one, and in its list the one nearest the front.
        const std::uint16_t wGroupId = wStampIt->second.begin()->first;
        for (ModbusContainer* wpMember : mServiceContainerByGroupMap.at(wGroupId))
        {
            CoreModule::RawData& wrData = wpMember->GetTheContainerRawData();
            if (wrData.GetChannel() == aChannel && wrData.GetIdentifier() == aServiceId)
            {
                arGroupId = wGroupId;
                return wpMember;
            }
        }
        return nullptr;
    }

    const PelServices::ContainerListType* PelServices::MembersOf(std::uint16_t aId) const
    {
        auto wIt = mServiceContainerByGroupMap.find(aId);
        return wIt == mServiceContainerByGroupMap.end() ? nullptr : &wIt->second;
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
        std::uint16_t wGroupId = 0;
        ModbusContainer* const wpMember = FindService(aChannel, aServiceId, wGroupId);
        if (wpMember == nullptr)
        {
            return false;
        }
        arGroupId = wGroupId;
        auto wGroupIt = mServiceContainerByGroupMap.find(wGroupId);
        auto& wList = wGroupIt->second;
        wList.erase(std::find(wList.begin(), wList.end(), wpMember));
        auto wStampIt = mGroupsOfStamp.find(StampOf(aChannel, aServiceId));
        auto wCountIt = wStampIt->second.find(wGroupId);
        if (--wCountIt->second == 0)
        {
            wStampIt->second.erase(wCountIt);
            if (wStampIt->second.empty())
            {
                mGroupsOfStamp.erase(wStampIt);
            }
        }
        ++mRevision;
        DecServiceNumber(wGroupId);
        if (wList.empty())
        {
            mServiceContainerByGroupMap.erase(wGroupIt);
        }
        return true;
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
} // namespace ExtensionModule
