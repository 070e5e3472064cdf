// Request building: a service or setting record, or a register group, turned into the request type,
// the parameter texts and the raw-datum stamp of a container. Pure: no driver, no lock, no log.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    namespace RequestBuilding
    {
        // The request type of the same number as the record's type; false for a type that has none
        // (only reads and writes do).
        bool ServiceRequestType(const ConfigurationModule::sServiceConfigType& arSettings, eModbusContainerRequestType& arType);

        // The parameters of a service read, in their order, and the stamp: unit, resolution, channel
        // and identifier, offset.
        void FillServiceRequest(ModbusContainer& arContainer, const ConfigurationModule::sServiceConfigType& arSettings,
                                std::uint16_t aChannelId, std::uint16_t aServiceId, const std::string& arSlaveAddress);

        // The parameters of a setting read (a long-time read every 600 s, no priority, no word order)
        // and the stamp: no unit, resolution, channel and identifier, no offset.
        void FillSettingRequest(ModbusContainer& arContainer, const ConfigurationModule::sSettingConfigType& arSettings,
                                std::uint16_t aChannelId, std::uint16_t aSettingId, const std::string& arSlaveAddress);

        // How often a group's block read goes out, so that no member is read less often than on its
        // own: a cyclic read when any member is one; otherwise a long-time read with the shortest
        // cycle time its members carry (none when none carries one).
        struct sGroupSchedule
        {
            eModbusContainerRequestType mType = MODBUS_REQ_DATA_CYCLIC_READ;
            bool mHasCycle = false;
            std::string mCycle;
        };
        sGroupSchedule GroupSchedule(const std::list<ModbusContainer*>& arMembers);
        // The schedule a built block read has.
        sGroupSchedule ScheduleOf(const ModbusContainer& arGroupContainer);
        // true when a block read on aWanted reads more often than one on aCurrent.
        bool ReadsMoreOften(const sGroupSchedule& arWanted, const sGroupSchedule& arCurrent);

        // The block read of a whole group on the given schedule (the type is set at construction).
        void FillGroupRequest(ModbusContainer& arGroupContainer, const ConfigurationModule::sGroupConfigType& arGroup,
                              const std::string& arSlaveAddress, const sGroupSchedule& arSchedule);
    } // namespace RequestBuilding
} // namespace ExtensionModule
