// Test access to the access layer's request table and group bookkeeping, and its consistency check.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ScriptedModbusDriver.h"

namespace ExtensionModule
{
    // Lets tests read the access layer's internal tables and call two of its internal steps
    // directly. The table readers lock mContainerMapMutex and return copies, so a result is a
    // snapshot that the access layer may already have moved past. CheckConsistency instead holds
    // both of the access layer's mutexes and compares its tables with each other and with the
    // driver's live requests. The class keeps no state of its own, and the container pointers it
    // hands out remain borrowed.
    class VormModbusRtuInspector
    {
    public:
        // The map is copied but the containers are not, so a pointer is usable only as long as its
        // request is not removed.
        static std::map<std::uint64_t, ModbusContainer*> Filed(VormModbusRtu& arAccess)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            return arAccess.mContainerMap;
        }

        // A group without an entry and a group whose list is empty both give an empty list.
        static std::list<std::uint16_t> SingleList(VormModbusRtu& arAccess, std::uint16_t aGroupId)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            const auto& wSingles = arAccess.mRequestCache.GetSingleRequests();
            auto wIt = wSingles.find(aGroupId);
            return wIt == wSingles.end() ? std::list<std::uint16_t>() : wIt->second;
        }

        static std::list<ModbusContainer*> Members(VormModbusRtu& arAccess, std::uint16_t aGroupId)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            std::list<ModbusContainer*> wMembers;
            arAccess.mServiceList.GetServicesContainerList(aGroupId, wMembers);
            return wMembers;
        }

        // The group's request identifier; false when none is recorded.
        static bool GroupRequest(VormModbusRtu& arAccess, std::uint16_t aGroupId, std::uint16_t& arRequestId)
        {
            // arRequestId is written only when a record is found; on false it keeps the caller's
            // value.
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            const auto& wGroups = arAccess.mRequestCache.GetGroupRequests();
            auto wIt = wGroups.find(aGroupId);
            if (wIt == wGroups.end())
            {
                return false;
            }
            arRequestId = wIt->second;
            return true;
        }

        static std::uint16_t Count(VormModbusRtu& arAccess, std::uint16_t aGroupId)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            // This is the recorded number, not one counted from the containers; CheckConsistency
            // compares the two.
            return arAccess.mServiceList.GetServicesNumber(aGroupId);
        }

        static bool GroupingActive(VormModbusRtu& arAccess)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            return arAccess.mGroupRequestActive;
        }

        static ConfigurationModule::GroupsConfigMap GroupData(VormModbusRtu& arAccess)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            return arAccess.mGroupData;
        }

        static ConfigurationModule::DictionnaryType Settings(VormModbusRtu& arAccess)
        {
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            return arAccess.mFieldbusSettings;
        }

        // Every result callable the access layer hands out shares its answer routing: while the
        // access layer lives, the number of its containers (single, member or group request) alive;
        // once it is gone, expired exactly when no container of it is left anywhere.
        static std::weak_ptr<AnswerRouting> Routing(VormModbusRtu& arAccess) { return arAccess.mpAnswerRouting; }
        // The access layer's own share is subtracted: with three containers alive the use count is
        // 4 and the result 3. A test that has locked the pointer from Routing adds one to the
        // result for as long as it holds it.
        static long ContainersAlive(VormModbusRtu& arAccess) { return arAccess.mpAnswerRouting.use_count() - 1; }

        static bool RemoveFieldbusRequest(VormModbusRtu& arAccess, std::uint16_t aRequestId, bool aDelete)
        {
            // The call takes the lock object itself, not just a locked mutex, so it has to be a
            // unique_lock held at this point. Every outcome other than ACCEPTED is reported as
            // false.
            std::unique_lock<std::mutex> wLock(arAccess.mContainerMapMutex);
            return arAccess.RemoveFieldbusRequest(wLock, aRequestId, aDelete) == VormModbusRtu::eWithdrawal::ACCEPTED;
        }

        static void ProcessGroupedResponse(VormModbusRtu& arAccess, IContainer* apContainer)
        {
            // Called without taking a lock here, unlike the removal above, and with the access
            // layer's current routing.
            arAccess.ProcessGroupedResponse(apContainer, arAccess.mpAnswerRouting);
        }

        // Empty when the bookkeeping is consistent, otherwise one line per fault:
        // - each group's service count equals the requests held for it (filed singles plus members);
        // - every identifier of a single list and every group-request record names a filed container;
        // - no container is both filed and a member, and no member stands twice;
        // - every filed identifier is live at the driver with that very container, and no member is.
        static std::string CheckConsistency(VormModbusRtu& arAccess, const TestSupport::ScriptedModbusDriver& arDriver)
        {
            // Both mutexes stay held to the end, since the references below point straight into
            // the tables. The calling thread must hold neither, because std::mutex cannot be
            // locked twice by one thread.
            std::lock_guard<std::mutex> wLock(arAccess.mContainerMapMutex);
            std::lock_guard<std::mutex> wAnswerLock(arAccess.mGroupAnswerMutex);
            std::ostringstream wFaults;
            const auto& wFiled = arAccess.mContainerMap;
            const auto& wSingles = arAccess.mRequestCache.GetSingleRequests();
            const auto& wGroupRequests = arAccess.mRequestCache.GetGroupRequests();
            const auto& wMembers = arAccess.mServiceList.GetMembers();
            const auto& wCounts = arAccess.mServiceList.GetCounts();
            // The driver's table is copied under the driver's own mutex, taken while the two above
            // are held. Code that holds the driver's mutex must therefore not wait for either of
            // them.
            const std::map<std::uint64_t, ModbusContainer*> wLive = arDriver.LiveRequests();

            // Groups are gathered from all three tables, so one that stands in a single table is
            // still checked. A group with a count of 2 but no requests would otherwise go
            // unnoticed.
            std::set<std::uint16_t> wGroups;
            for (const auto& wEntry : wSingles)
            {
                wGroups.insert(wEntry.first);
            }
            for (const auto& wEntry : wMembers)
            {
                wGroups.insert(wEntry.first);
            }
            for (const auto& wEntry : wCounts)
            {
                wGroups.insert(wEntry.first);
            }

            // Kept by address, because members are known by their container alone and are compared
            // with the filed ones below.
            std::set<const ModbusContainer*> wFiledContainers;
            for (const auto& wEntry : wFiled)
            {
                wFiledContainers.insert(wEntry.second);
                auto wLiveIt = wLive.find(wEntry.first);
                if (wLiveIt == wLive.end())
                {
                    wFaults << "filed identifier " << wEntry.first << " is not live at the driver\n";
                }
                else if (wLiveIt->second != wEntry.second)
                {
                    wFaults << "filed identifier " << wEntry.first << " is live at the driver with another container\n";
                }
            }

            // Declared outside the group loop, so a container that is a member of two different
            // groups is reported as well as one listed twice in the same group.
            std::set<const ModbusContainer*> wSeenMembers;
            for (std::uint16_t wGroupId : wGroups)
            {
                std::size_t wFiledSingles = 0;
                auto wSingleIt = wSingles.find(wGroupId);
                if (wSingleIt != wSingles.end())
                {
                    for (std::uint16_t wId : wSingleIt->second)
                    {
                        if (wFiled.count(wId) == 0)
                        {
                            wFaults << "group " << wGroupId << ": single request " << wId << " is not filed\n";
                        }
                        else
                        {
                            // Only singles that are really filed are counted. With a count of 2
                            // and two listed singles, one of them not filed, the group gets two
                            // lines: the missing request and the count that does not match.
                            ++wFiledSingles;
                        }
                    }
                }
                std::size_t wMemberCount = 0;
                auto wMemberIt = wMembers.find(wGroupId);
                if (wMemberIt != wMembers.end())
                {
                    for (const ModbusContainer* wpMember : wMemberIt->second)
                    {
                        ++wMemberCount;
                        if (wFiledContainers.count(wpMember) != 0)
                        {
                            wFaults << "group " << wGroupId << ": a member is also filed\n";
                        }
                        if (!wSeenMembers.insert(wpMember).second)
                        {
                            wFaults << "group " << wGroupId << ": a member stands twice\n";
                        }
                        // The live table is keyed by identifier, so finding a member means
                        // comparing every entry's container. The scan does not stop at a match,
                        // and a member live under two identifiers gives two lines.
                        for (const auto& wLiveEntry : wLive)
                        {
                            if (wLiveEntry.second == wpMember)
                            {
                                wFaults << "group " << wGroupId << ": a member is live at the driver as " << wLiveEntry.first
                                        << "\n";
                            }
                        }
                    }
                }
                auto wCountIt = wCounts.find(wGroupId);
                // A group without a count is taken as 0, so it is at fault as soon as it holds a
                // request. A count of 3 passes with two filed singles and one member.
                const std::size_t wCount = wCountIt == wCounts.end() ? 0 : wCountIt->second;
                if (wCount != wFiledSingles + wMemberCount)
                {
                    wFaults << "group " << wGroupId << ": count " << wCount << " but " << wFiledSingles << " filed singles and "
                            << wMemberCount << " members\n";
                }
            }

            // Group requests are checked for being filed but are not part of the sum above: the
            // count covers the services, not the request that reads them together. This loop also
            // reaches groups that appear in none of the three tables gathered earlier.
            for (const auto& wEntry : wGroupRequests)
            {
                if (wFiled.count(wEntry.second) == 0)
                {
                    wFaults << "group " << wEntry.first << ": group request " << wEntry.second << " is not filed\n";
                }
            }
            // All faults are collected before returning, so a test that expects an empty string
            // shows the complete list when it fails.
            return wFaults.str();
        }
    };
} // namespace ExtensionModule
