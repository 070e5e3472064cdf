// The access layer's register-group folding: a grouped request sent on its own or folded into its
// group's block read, a removal anywhere, and the dissolving of a group grown small.
//
// Runs on the backend's threads (and on the driver's, from inside a receiver) with the table lock
// held, as VormModbusRtu.h orders the locks; a withdrawal may let it go to wait for an answer, so
// every step looks at the tables as they are then. Calls out only to the driver, through
// AddFieldbusRequest and RemoveFieldbusRequest.
#include <algorithm>
#include <list>
#include <set>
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

    // How answers are kept apart from additions, removals, re-addressing and destruction:
    // - A single request is called back only by the driver, which stops calling a container back before
    //   it accepts its removal; its call-backs are stopped before the driver is asked (RemoveFieldbusRequest).
    //   A container withdrawn from inside its own call-back is deleted once that call-back has returned.
    // - A group answer takes the answer mutex only to read the group tables: it copies the member list,
    //   and before each member makes sure it is still one (no member list changed since the copy, or
    //   it is found in its group's list) and marks it as called back. It delivers with no lock held,
    //   so that a receiver may add or remove requests. A member unlinked while it is being delivered
    //   is deleted after its delivery, on whichever thread that runs.
    // Reads of the group tables under the table lock need no answer mutex, since only holders of both
    // write them.
    bool VormModbusRtu::AddSingleOrGroupedRequest(ModbusContainer* apContainer)
    {
        std::unique_lock<std::mutex> wLock(mContainerMapMutex);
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
            if (mRequestCache.IsGroupRequestExist(wGroupId) && !DissolveGroup(wLock, wGroupId, true))
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                mServiceList.SetServiceContainer(wGroupId, apContainer);
                return true;
            }
            // An Update while the dissolving waited for an answer moved every request: this one follows.
            apContainer->SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, AddressOf(mFieldbusSettings));
            return AddGroupedSingleRequest(apContainer, wGroupId, wOperation);
        }

        FoldSingleRequests(wLock, wGroupId);
        // An Update while the folding waited for an answer moved every member: this one follows.
        apContainer->SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, AddressOf(mFieldbusSettings));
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
            RescheduleGroupRequest(wLock, wGroupId, apContainer, wOperation);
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

    void VormModbusRtu::RescheduleGroupRequest(std::unique_lock<std::mutex>& arLock, std::uint16_t aGroupId,
                                               ModbusContainer* apJoining, const char* apOperation)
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
        // the next member that joins tries again. Gone meanwhile: whoever took it has seen to the group.
        if (RemoveFieldbusRequest(arLock, wGroupRequestId, true) != eWithdrawal::ACCEPTED)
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
        // Sent again unless another block read of the group went out while the withdrawal waited.
        if (!mRequestCache.IsGroupRequestExist(aGroupId))
        {
            SendGroupRequest(aGroupId, apOperation);
        }
    }

    void VormModbusRtu::FoldSingleRequests(std::unique_lock<std::mutex>& arLock, std::uint16_t aGroupId)
    {
        // Each single is tried once, front first, so that the folding ends also when a withdrawal is
        // refused: such a request stays a single request of the group, filed and counted, and is folded
        // at a later addition. A single that moved while a withdrawal waited for an answer (sent again
        // under another identifier) is found in the next walk.
        std::set<std::uint16_t> wTried;
        bool wMoved = true;
        for (bool wAgain = false; wMoved; wAgain = true)
        {
            wMoved = false;
            std::list<std::uint16_t> wSingles;
            auto wSinglesIt = mRequestCache.GetSingleRequests().find(aGroupId);
            if (wSinglesIt != mRequestCache.GetSingleRequests().end())
            {
                wSingles = wSinglesIt->second;
            }
            for (std::uint16_t wRequestId : wSingles)
            {
                // Only what is still a single of the group now is folded.
                auto wNow = mRequestCache.GetSingleRequests().find(aGroupId);
                const bool wTriedBefore = !wTried.insert(wRequestId).second;
                if ((wAgain && wTriedBefore) || wNow == mRequestCache.GetSingleRequests().end() ||
                    std::find(wNow->second.begin(), wNow->second.end(), wRequestId) == wNow->second.end())
                {
                    continue;
                }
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
                    eModbusContainerRequestType wType = wpContainer->GetContainerRequestType();
                    const eWithdrawal wWithdrawal = RemoveFieldbusRequest(arLock, wRequestId, false, &wType);
                    if (wWithdrawal != eWithdrawal::ACCEPTED)
                    {
                        wMoved = wMoved || wWithdrawal == eWithdrawal::GONE;
                        continue;
                    }
                    wpContainer->SetContainerRequestType(wType);
                    // A member: served by its group's answers from now on.
                    mpAnswerRouting->ResumeCallBacks(wpContainer);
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
    }

    bool VormModbusRtu::DissolveGroup(std::unique_lock<std::mutex>& arLock, std::uint16_t aGroupId, bool aLogWithdrawal)
    {
        const auto& wGroupRequests = mRequestCache.GetGroupRequests();
        auto wGroupIt = wGroupRequests.find(aGroupId);
        if (wGroupIt == wGroupRequests.end())
        {
            return true;
        }
        const std::uint16_t wGroupRequestId = wGroupIt->second;
        // Refused: the group stays folded with its record and members; the next removal tries again.
        const eWithdrawal wWithdrawal = RemoveFieldbusRequest(arLock, wGroupRequestId, true);
        if (wWithdrawal == eWithdrawal::REFUSED)
        {
            return false;
        }
        // Taken meanwhile, while the withdrawal waited for an answer (re-addressed, say): looked at again.
        if (wWithdrawal == eWithdrawal::GONE)
        {
            if (mRequestCache.IsGroupRequestExist(aGroupId) && mServiceList.GetServicesNumber(aGroupId) <= 3)
            {
                return DissolveGroup(arLock, aGroupId, aLogWithdrawal);
            }
            return true;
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
        std::unique_lock<std::mutex> wLock(mContainerMapMutex);
        const std::string wOrigin = AccessLog::Origin("RemoveSingleOrGroupedRequest");
        const std::string wRequestText = mProductType + " (" + ToText(aChannelId) + ", " + ToText(aServiceId) + ")";
        std::uint16_t wRequestId = 0;
        std::uint16_t wGroupId = 0;
        bool wInGroup = false;
        // A member being delivered on another thread: its delivery ends before this returns.
        const ModbusContainer* wpDelivered = nullptr;
        // Looked up again when its entry went while the withdrawal waited for an answer: it may have
        // been removed, re-addressed or folded meanwhile.
        eWithdrawal wWithdrawal = eWithdrawal::GONE;
        bool wFiled = false;
        while (wWithdrawal == eWithdrawal::GONE && (wFiled = GetContainerId(aChannelId, aServiceId, wRequestId)))
        {
            wWithdrawal = RemoveFieldbusRequest(wLock, wRequestId, true);
        }
        if (wFiled)
        {
            // Refused: the driver still serves it, so nothing is forgotten and it can be removed later.
            if (wWithdrawal == eWithdrawal::REFUSED)
            {
                return false;
            }
            wInGroup = mRequestCache.GetGroupIdFromSingleRequestFBID(wRequestId, wGroupId);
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
            if (mpAnswerRouting->Discard(wpMember))
            {
                wpDelivered = wpMember;
            }
            wInGroup = true;
        }
        if (wInGroup && mRequestCache.IsGroupRequestExist(wGroupId) && mServiceList.GetServicesNumber(wGroupId) <= 3)
        {
            DissolveGroup(wLock, wGroupId, false);
        }
        // As the driver does for a single request, the removal returns once no value of the member is
        // being delivered; waited for with no lock held, so that its receiver may call in.
        if (wpDelivered != nullptr)
        {
            wLock.unlock();
            mpAnswerRouting->WaitForOtherThreads(wpDelivered);
        }
        return true;
    }
} // namespace ExtensionModule
