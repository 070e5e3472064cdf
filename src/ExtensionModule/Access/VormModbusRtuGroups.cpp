// The access layer's register-group folding: a grouped request sent on its own or folded into its
// group's block read, a removal anywhere, and the dissolving of a group grown small.
//
// Runs on the backend's threads with the table lock (mContainerMapMutex) held throughout; changes
// of the group tables and of members' links take the answer mutex around the change. Calls out only
// to the driver, through AddFieldbusRequest and RemoveFieldbusRequest.
#include <list>
#include <utility>
#include <vector>

#include "ExtensionModule/Access/AccessLog.h"
#include "ExtensionModule/Access/AccessText.h"
#include "ExtensionModule/Access/RequestBuilding.h"
#include "ExtensionModule/Access/RequestParameters.h"
#include "ExtensionModule/Access/VormModbusRtu.h"

namespace ExtensionModule
{
    using AccessLog::gcModule;
    using AccessText::AddressOf;
    using AccessText::ToText;

    bool VormModbusRtu::RemoveRequest(int aChannelId, std::uint16_t aServiceId)
    {
        return RemoveSingleOrGroupedRequest(aChannelId, aServiceId);
    }

    // How answers are kept apart from additions, removals, re-addressing and destruction. The table
    // lock is held across the driver's Request, and the driver's Request may wait for an answer in
    // flight, so no answer may ever wait for the table lock.
    // - A single request is called back only by the driver, which stops calling a container back before
    //   it accepts its removal; a container withdrawn from inside its own call-back is deleted once that
    //   call-back has returned (AnswerRouting).
    // - A group answer takes the answer mutex only to read the group tables: it copies the member list,
    //   and before each member makes sure it is still one (no member list changed since the copy, or
    //   it is found in its group's list) and marks it as called back. It delivers with no lock
    //   held, so that a receiver may add or remove requests. Every change of the group tables or of a
    //   member's links takes the answer mutex around the change only, never across a driver call; a
    //   member unlinked while it is being delivered is deleted after its delivery.
    // Lock order: table lock, then answer mutex, then the routing's own lock; the answer path never
    // takes the table lock. Reads of the group tables under the table lock need no answer mutex, since
    // only holders of both write them.
    bool VormModbusRtu::AddSingleOrGroupedRequest(ModbusContainer* apContainer)
    {
        std::lock_guard<std::mutex> wLock(mContainerMapMutex);
        // An Update between the building and this lock has moved every request to its address: this
        // one goes there too.
        apContainer->SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, AddressOf(mFieldbusSettings));
        const eModbusContainerRequestType wType = apContainer->GetContainerRequestType();
        std::uint16_t wGroupId = 0;
        const bool wGrouped = mGroupRequestActive &&
                              (wType == MODBUS_REQ_DATA_CYCLIC_READ || wType == MODBUS_REQ_DATA_LONG_TIME_READ) &&
                              RequestParameters::Uint16(*apContainer, MODBUS_REQ_PARAM_DATA_GROUP_ID, wGroupId);
        if (!wGrouped)
        {
            return AddFieldbusRequest(apContainer);
        }

        const char* const wOperation = "AddSingleOrGroupedRequest";
        std::uint16_t wCount = 0;
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            mServiceList.IncServiceNumber(wGroupId);
            wCount = mServiceList.GetServicesNumber(wGroupId);
        }

        if (wCount <= 3)
        {
            // A group request left from a dissolve the driver refused: dissolve now, or the group stays folded.
            if (mRequestCache.IsGroupRequestExist(wGroupId) && !DissolveGroup(wGroupId, true))
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                mServiceList.SetServiceContainer(wGroupId, apContainer);
                return true;
            }
            return AddGroupedSingleRequest(apContainer, wGroupId, wOperation);
        }

        FoldSingleRequests(wGroupId);
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            mServiceList.SetServiceContainer(wGroupId, apContainer);
        }
        if (!mRequestCache.IsGroupRequestExist(wGroupId))
        {
            SendGroupRequest(wGroupId, wOperation);
        }
        else
        {
            RescheduleGroupRequest(wGroupId, apContainer, wOperation);
        }
        return true;
    }

    bool VormModbusRtu::SendGroupRequest(std::uint16_t aGroupId, const char* apOperation)
    {
        auto wGroupIt = mGroupData.find(aGroupId);
        if (wGroupIt == mGroupData.end())
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin(apOperation),
                                                          "No configuration found for group " + ToText(aGroupId));
            return false;
        }
        // Read as often as its most often read member wants.
        const PelServices::ContainerListType* const wpMembers = mServiceList.MembersOf(aGroupId);
        const RequestBuilding::sGroupSchedule wSchedule =
            RequestBuilding::GroupSchedule(wpMembers == nullptr ? PelServices::ContainerListType() : *wpMembers);
        auto* wpGroup = new ModbusContainer(wSchedule.mType, MakeGroupResultCallback());
        RequestBuilding::FillGroupRequest(*wpGroup, wGroupIt->second, AddressOf(mFieldbusSettings), wSchedule);
        // An answer arriving before the record below is in place finds no group and is dropped;
        // the next one is delivered.
        if (!AddFieldbusRequest(wpGroup))
        {
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin(apOperation),
                                                          mProductType + "group request (" + ToText(aGroupId) +
                                                              ") can not be added");
            return false;
        }
        std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
        mRequestCache.AddGroupRequest(aGroupId, static_cast<std::uint16_t>(wpGroup->GetFieldbusRequestId()));
        return true;
    }

    void VormModbusRtu::RescheduleGroupRequest(std::uint16_t aGroupId, ModbusContainer* apJoining, const char* apOperation)
    {
        const auto& wGroupRequests = mRequestCache.GetGroupRequests();
        auto wRecordIt = wGroupRequests.find(aGroupId);
        if (wRecordIt == wGroupRequests.end())
        {
            return;
        }
        const std::uint16_t wGroupRequestId = wRecordIt->second;
        auto wFiledIt = mContainerMap.find(static_cast<std::uint64_t>(wGroupRequestId));
        // A cyclic block read already reads every member as often as it can be read.
        if (wFiledIt == mContainerMap.end() || wFiledIt->second->GetContainerRequestType() != MODBUS_REQ_DATA_LONG_TIME_READ)
        {
            return;
        }
        // The joining member may want it more often; so may an earlier one whose joining found the
        // driver refusing.
        const PelServices::ContainerListType* const wpMembers = mServiceList.MembersOf(aGroupId);
        const RequestBuilding::sGroupSchedule wWanted =
            RequestBuilding::GroupSchedule(wpMembers == nullptr ? PelServices::ContainerListType{apJoining} : *wpMembers);
        if (!RequestBuilding::ReadsMoreOften(wWanted, RequestBuilding::ScheduleOf(*wFiledIt->second)))
        {
            return;
        }
        // The block read goes out again on the members' schedule. Refused: it goes on as it was, and
        // the next member that joins tries again.
        if (!RemoveFieldbusRequest(wGroupRequestId, true))
        {
            return;
        }
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            std::uint16_t wDropped = 0;
            mRequestCache.GetAndRemoveGroupRequest(aGroupId, wDropped);
        }
        LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin(apOperation),
                                                      "Remove group request of GID: " + ToText(aGroupId) +
                                                          " and FBID: " + ToText(wGroupRequestId));
        SendGroupRequest(aGroupId, apOperation);
    }

    void VormModbusRtu::FoldSingleRequests(std::uint16_t aGroupId)
    {
        std::list<std::uint16_t> wSingles;
        auto wSinglesIt = mRequestCache.GetSingleRequests().find(aGroupId);
        if (wSinglesIt != mRequestCache.GetSingleRequests().end())
        {
            wSingles = wSinglesIt->second;
        }
        // Walks a copy, front first, so that the folding ends also when a withdrawal is refused: such a
        // request stays a single request of the group, filed and counted, and is folded at a later addition.
        for (std::uint16_t wRequestId : wSingles)
        {
            auto wIt = mContainerMap.find(static_cast<std::uint64_t>(wRequestId));
            if (wIt == mContainerMap.end())
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                mRequestCache.RemoveSingleRequest(wRequestId);
                mServiceList.DecServiceNumber(aGroupId);
            }
            else
            {
                ModbusContainer* wpContainer = wIt->second;
                const eModbusContainerRequestType wType = wpContainer->GetContainerRequestType();
                if (!RemoveFieldbusRequest(wRequestId, false))
                {
                    continue;
                }
                wpContainer->SetContainerRequestType(wType);
                // A single whose re-addressing the driver refused still carries the old address; as a
                // member it takes the current one, so that a dissolve never sends it to the old device.
                wpContainer->SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, AddressOf(mFieldbusSettings));
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                mRequestCache.RemoveSingleRequest(wRequestId);
                mServiceList.SetServiceContainer(aGroupId, wpContainer);
            }
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin("AddSingleOrGroupedRequest"),
                                                          "Remove group request of GID: " + ToText(aGroupId) +
                                                              " and FBID: " + ToText(wRequestId));
        }
    }

    bool VormModbusRtu::DissolveGroup(std::uint16_t aGroupId, bool aLogWithdrawal)
    {
        const auto& wGroupRequests = mRequestCache.GetGroupRequests();
        auto wGroupIt = wGroupRequests.find(aGroupId);
        if (wGroupIt == wGroupRequests.end())
        {
            return true;
        }
        const std::uint16_t wGroupRequestId = wGroupIt->second;
        // Refused: the group stays folded with its record and members; the next removal tries again.
        if (!RemoveFieldbusRequest(wGroupRequestId, true))
        {
            return false;
        }
        PelServices::ContainerListType wMembers;
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            std::uint16_t wDropped = 0;
            mRequestCache.GetAndRemoveGroupRequest(aGroupId, wDropped);
            mServiceList.GetServicesContainerList(aGroupId, wMembers);
        }
        if (aLogWithdrawal)
        {
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin("AddSingleOrGroupedRequest"),
                                                          "Remove group request of GID: " + ToText(aGroupId) +
                                                              " and FBID: " + ToText(wGroupRequestId));
        }
        for (ModbusContainer* wpMember : wMembers)
        {
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                UnlinkMember(wpMember);
                mServiceList.IncServiceNumber(aGroupId);
            }
            AddGroupedSingleRequest(wpMember, aGroupId, "RemoveSingleOrGroupedRequest");
        }
        return true;
    }

    bool VormModbusRtu::AddGroupedSingleRequest(ModbusContainer* apContainer, std::uint16_t aGroupId, const char* apOperation)
    {
        if (!AddFieldbusRequest(apContainer))
        {
            // Refused and deleted: it is not held, so it no longer counts in its group.
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            mServiceList.DecServiceNumber(aGroupId);
            return false;
        }
        const std::uint64_t wRequestId = apContainer->GetFieldbusRequestId();
        LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin(apOperation),
                                                      mProductType + " single request added (" + ToText(wRequestId) + ")");
        std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
        mRequestCache.AddSingleRequest(aGroupId, static_cast<std::uint16_t>(wRequestId));
        return true;
    }

    void VormModbusRtu::UnlinkMember(ModbusContainer* apMember)
    {
        // RemoveService unlinks the first member carrying the channel and identifier, which may be an
        // equal one of an earlier group: such members are put back into their groups.
        CoreModule::RawData& wrData = apMember->GetTheContainerRawData();
        const std::uint16_t wChannel = wrData.GetChannel();
        const std::uint16_t wId = wrData.GetIdentifier();
        std::vector<std::pair<std::uint16_t, ModbusContainer*>> wPutBack;
        for (;;)
        {
            std::uint16_t wGroupId = 0;
            ModbusContainer* const wpFirst = mServiceList.FindService(wChannel, wId, wGroupId);
            if (wpFirst == nullptr || !mServiceList.RemoveService(wChannel, wId, wGroupId) || wpFirst == apMember)
            {
                break;
            }
            wPutBack.emplace_back(wGroupId, wpFirst);
        }
        for (auto wIt = wPutBack.rbegin(); wIt != wPutBack.rend(); ++wIt)
        {
            mServiceList.SetServiceContainer(wIt->first, wIt->second);
            mServiceList.IncServiceNumber(wIt->first);
        }
    }

    bool VormModbusRtu::RemoveSingleOrGroupedRequest(int aChannelId, std::uint16_t aServiceId)
    {
        std::lock_guard<std::mutex> wLock(mContainerMapMutex);
        const std::string wOrigin = AccessLog::Origin("RemoveSingleOrGroupedRequest");
        const std::string wRequestText = mProductType + " (" + ToText(aChannelId) + ", " + ToText(aServiceId) + ")";
        std::uint16_t wRequestId = 0;
        std::uint16_t wGroupId = 0;
        bool wInGroup = false;
        if (GetContainerId(aChannelId, aServiceId, wRequestId))
        {
            wInGroup = mRequestCache.GetGroupIdFromSingleRequestFBID(wRequestId, wGroupId);
            // Refused: the driver still serves it, so nothing is forgotten and it can be removed later.
            if (!RemoveFieldbusRequest(wRequestId, true))
            {
                return false;
            }
            if (wInGroup)
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                mServiceList.DecServiceNumber(wGroupId);
                mRequestCache.RemoveSingleRequest(wRequestId);
            }
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, wOrigin, wRequestText + " request removed.");
        }
        else
        {
            ModbusContainer* wpMember = nullptr;
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                const std::uint16_t wChannel = static_cast<std::uint16_t>(aChannelId);
                wpMember = mServiceList.FindService(wChannel, aServiceId, wGroupId);
                if (wpMember != nullptr)
                {
                    mServiceList.RemoveService(wChannel, aServiceId, wGroupId);
                }
            }
            if (wpMember == nullptr)
            {
                LoggingModule::LoggerManager::LogWarnMessage(gcModule, wOrigin,
                                                             wRequestText + " request not found to remove it ");
                return false;
            }
            // Unlinked under the answer mutex: no group answer reaches it any more; one delivering to
            // it now (on this thread, or another) deletes it when it is done.
            mpAnswerRouting->Discard(wpMember);
            wInGroup = true;
        }
        if (wInGroup && mRequestCache.IsGroupRequestExist(wGroupId) && mServiceList.GetServicesNumber(wGroupId) <= 3)
        {
            DissolveGroup(wGroupId, false);
        }
        return true;
    }
} // namespace ExtensionModule
