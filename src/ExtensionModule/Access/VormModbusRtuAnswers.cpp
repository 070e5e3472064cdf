// The access layer's answer side: the result callables, the decoding of single answers and the
// delivery of group answers to their members.
//
// Runs on the driver's threads. Takes the answer mutex only to read the group tables and never the
// table lock (VormModbusRtu.h). Calls out only to the product's receivers, with no lock held.
#include <algorithm>
#include <vector>

#include "ExtensionModule/Access/AccessLog.h"
#include "ExtensionModule/Access/AnswerDecoding.h"
#include "ExtensionModule/Access/VormModbusRtu.h"

namespace ExtensionModule
{
    // The result callables. What they use is copied first: the container, and this callable with
    // it, may be withdrawn and discarded by the receiver; it is then deleted when the call-back
    // mark goes, after the receiver has returned, and nothing of the callable is touched after that.
    ModbusContainer::ResultProcessingCallback VormModbusRtu::MakeResultCallback(CoreModule::eSystemDataType aType)
    {
        std::shared_ptr<AnswerRouting> wpRouting = mpAnswerRouting;
        VormModbusRtu* const wpOwner = this;
        return [wpRouting, wpOwner, aType](ModbusContainer* apContainer) {
            const std::shared_ptr<AnswerRouting> wpKeep = wpRouting;
            VormModbusRtu* const wpTo = wpOwner;
            const CoreModule::eSystemDataType wType = aType;
            const CallbackGate::Pass wPass = wpKeep->Enter();
            if (!wPass)
            {
                return;
            }
            const AnswerRouting::CallBack wCallBack = wpKeep->StartCallBack(apContainer);
            // Being withdrawn: its answers reach no receiver any more.
            if (!wCallBack)
            {
                return;
            }
            if (apContainer == nullptr)
            {
                wpTo->ProcessResponse(apContainer, wType);
                return;
            }
            wpTo->DeliverResponse(*apContainer, wType);
        };
    }

    ModbusContainer::ResultProcessingCallback VormModbusRtu::MakeGroupResultCallback()
    {
        std::shared_ptr<AnswerRouting> wpRouting = mpAnswerRouting;
        VormModbusRtu* const wpOwner = this;
        return [wpRouting, wpOwner](ModbusContainer* apContainer) {
            const std::shared_ptr<AnswerRouting> wpKeep = wpRouting;
            VormModbusRtu* const wpTo = wpOwner;
            const CallbackGate::Pass wPass = wpKeep->Enter();
            if (!wPass)
            {
                return;
            }
            const AnswerRouting::CallBack wCallBack = wpKeep->StartCallBack(apContainer);
            if (!wCallBack)
            {
                return;
            }
            wpTo->ProcessGroupedResponse(apContainer, wpKeep);
        };
    }

    void VormModbusRtu::ProcessResponse(IContainer* apContainer, const CoreModule::eSystemDataType aType)
    {
        auto* wpContainer = dynamic_cast<ModbusContainer*>(apContainer);
        if (wpContainer == nullptr)
        {
            LoggingModule::LoggerManager::LogErrorMessage(AccessLog::gcModule, AccessLog::Origin("ProcessResponse"),
                                                          "Unknown container.");
            return;
        }
        DeliverResponse(*wpContainer, aType);
    }

    void VormModbusRtu::DeliverResponse(ModbusContainer& arContainer, CoreModule::eSystemDataType aType)
    {
        AnswerDecoding::Decode(arContainer, mProductType);
        CoreModule::RawData& wrData = arContainer.GetTheContainerRawData();
        if (aType == CoreModule::ServiceType)
        {
            if (mUpdateSystemDatas)
            {
                mUpdateSystemDatas(wrData);
            }
        }
        else if (mUpdateSettings)
        {
            mUpdateSettings(wrData);
        }
    }

    void VormModbusRtu::ProcessGroupedResponse(IContainer* apContainer, const std::shared_ptr<AnswerRouting>& arRouting)
    {
        auto* wpGroup = dynamic_cast<ModbusContainer*>(apContainer);
        if (wpGroup == nullptr)
        {
            return;
        }
        // The members are taken as they stand now and delivered outside every lock, since a receiver
        // may add or remove requests (which takes the table lock, then the answer mutex). Before each
        // delivery the member is looked for again: one removed or sent on its own meanwhile gets
        // nothing more, and one being delivered is deleted only after its delivery.
        std::uint16_t wGroupId = 0;
        std::vector<ModbusContainer*> wMembers;
        std::uint64_t wRevision = 0;
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            const PelServices::ContainerListType* wpList = nullptr;
            if (!mRequestCache.GetGroupIdFromRequestFBID(static_cast<std::uint16_t>(wpGroup->GetFieldbusRequestId()), wGroupId) ||
                (wpList = mServiceList.MembersOf(wGroupId)) == nullptr)
            {
                return;
            }
            wMembers.assign(wpList->begin(), wpList->end());
            wRevision = mServiceList.Revision();
        }
        const eFieldbusErrorType wError = wpGroup->GetRequestError();
        AnswerDecoding::sBlock wBlock;
        const bool wHasBlock = AnswerDecoding::ReadBlock(*wpGroup, wBlock);
        CoreModule::RawData::UndecodedRawDataType wSlice;
        // Marks the member as called back while it is still one, under the answer mutex: from then on
        // a removal deletes it only after its delivery.
        auto wMark = [this, wGroupId, wRevision](ModbusContainer* apMember) -> AnswerRouting::CallBack {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            // No member list changed since the snapshot: the member is still there.
            if (mServiceList.Revision() != wRevision)
            {
                const PelServices::ContainerListType* const wpList = mServiceList.MembersOf(wGroupId);
                if (wpList == nullptr || std::find(wpList->begin(), wpList->end(), apMember) == wpList->end())
                {
                    return AnswerRouting::CallBack();
                }
            }
            return mpAnswerRouting->StartCallBack(apMember);
        };
        for (ModbusContainer* wpMember : wMembers)
        {
            // A receiver may have let the access layer (or its product) go: then nothing of it is
            // reached any more, and the rest of the members get nothing.
            if (arRouting->IsClosed())
            {
                return;
            }
            const AnswerRouting::CallBack wCallBack = wMark(wpMember);
            if (!wCallBack)
            {
                continue;
            }
            wpMember->SetRequestError(wError);
            if (wError == eFieldbusErrorType::NO_ERROR)
            {
                wSlice.clear();
                if (wHasBlock)
                {
                    AnswerDecoding::CutSlice(wBlock, *wpMember, wSlice);
                }
                // Each member's own word order applies to its slice.
                wpMember->SetResults(wSlice);
            }
            wpMember->ResultCallback();
        }
    }
} // namespace ExtensionModule
