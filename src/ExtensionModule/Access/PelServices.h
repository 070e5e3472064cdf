// Member containers folded into each register group's block read, and each group's service count.
#pragma once

#include <cstdint>
#include <list>
#include <map>

namespace ExtensionModule
{
    class ModbusContainer;

    class PelServices
    {
    public:
        using ContainerListType = std::list<ModbusContainer*>;
        using ContainerByGroupIdMapType = std::map<std::uint16_t, ContainerListType>;
        using ServicesNumberByGroupIdMapType = std::map<std::uint16_t, std::uint16_t>;

        PelServices();
        PelServices(const PelServices& aOther);
        PelServices& operator=(const PelServices& aOther);
        ~PelServices();

        // Puts the container at the front of the group's member list; the count is not changed.
        // A null pointer is ignored.
        void SetServiceContainer(std::uint16_t aId, ModbusContainer* apContainer);
        bool GetServicesContainerList(std::uint16_t aId, ContainerListType& arServiceList) const;
        // Unlinks the first member carrying that channel and identifier and counts it out of its group.
        bool RemoveService(std::uint16_t aChannel, std::uint16_t aServiceId, std::uint16_t& arGroupId);
        void IncServiceNumber(std::uint16_t aId);
        void DecServiceNumber(std::uint16_t aId);
        std::uint16_t GetServicesNumber(std::uint16_t aId) const;

        const ContainerByGroupIdMapType& GetMembers() const { return mServiceContainerByGroupMap; }
        const ServicesNumberByGroupIdMapType& GetCounts() const { return mServiceNumberByGroupMap; }

        // The member RemoveService would unlink (the first carrying that channel and identifier), or null.
        ModbusContainer* FindService(std::uint16_t aChannel, std::uint16_t aServiceId, std::uint16_t& arGroupId) const;
        // The group's member list, or null.
        const ContainerListType* MembersOf(std::uint16_t aId) const;
        // Changes with every change of a member list: a list looked at under an unchanged revision is unchanged.
        std::uint64_t Revision() const { return mRevision; }

    private:
        // The groups (ascending) of the members stamped with a channel and identifier, with how many
        // each holds: the lookups by channel and identifier go through it instead of walking every member.
        using GroupsOfStampMapType = std::map<std::uint32_t, std::map<std::uint16_t, std::uint16_t>>;

        ContainerByGroupIdMapType mServiceContainerByGroupMap;
        ServicesNumberByGroupIdMapType mServiceNumberByGroupMap;
        GroupsOfStampMapType mGroupsOfStamp;
        std::uint64_t mRevision = 0;
    };
} // namespace ExtensionModule
