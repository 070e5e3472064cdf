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

    private:
        ContainerByGroupIdMapType mServiceContainerByGroupMap;
        ServicesNumberByGroupIdMapType mServiceNumberByGroupMap;
    };
}
