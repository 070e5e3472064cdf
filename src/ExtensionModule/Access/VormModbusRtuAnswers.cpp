// The access layer's answer side: the result callables, the decoding of single answers and the
// delivery of group answers to their members.
//
// Runs on the driver's threads. Takes the answer mutex (mGroupAnswerMutex) only to read the group
// tables and never the table lock, which is held across the driver's Request while the driver may
// wait for an answer to end. Calls out only to the product's receivers, with no lock held.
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
            wpTo->ProcessGroupedResponse(apContainer);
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

    void VormModbusRtu::ProcessGroupedResponse(IContainer* apContainer)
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

    void VormModbusRtu::GetIndividualDataFromGroupedRequest(ModbusContainer* apGroupedContainer,
                                                            ModbusContainer* apSingleContainer,
                                                            CoreModule::RawData::UndecodedRawDataType& arData)
    {
        AnswerDecoding::sBlock wBlock;
        if (apGroupedContainer != nullptr && apSingleContainer != nullptr &&
            AnswerDecoding::ReadBlock(*apGroupedContainer, wBlock))
        {
            AnswerDecoding::CutSlice(wBlock, *apSingleContainer, arData);
        }
    }

    bool VormModbusRtu::ConvertRawData(const CoreModule::RawData::UndecodedRawDataType& arRawData,
                                       std::uint16_t aExpectedWordCount, std::uint64_t& aValue)
    {
        return AnswerDecoding::FoldBigEndian(arRawData, aExpectedWordCount, aValue);
    }

    bool VormModbusRtu::SetRawValueFromItsFormat(const std::uint64_t& arRawValue, ConfigurationModule::eValueFormatType aFormat,
                                                 double& arValue)
    {
        return AnswerDecoding::NumberOfFormat(arRawValue, aFormat, arValue);
    }

    bool VormModbusRtu::SetRawValueFromItsFormat(const CoreModule::RawData::UndecodedRawDataType& arRawData,
                                                 ConfigurationModule::eValueFormatType aFormat, std::uint16_t aExpectedWordCount,
                                                 std::string& arValue)
    {
        return AnswerDecoding::TextOfFormat(arRawData, aFormat, aExpectedWordCount, arValue);
    }

    double VormModbusRtu::ConvertIEE32Format(std::uint64_t aValue)
    {
        return AnswerDecoding::Ieee754Single(aValue);
    }

    double VormModbusRtu::ConvertIEE64Format(std::uint64_t aValue)
    {
        return AnswerDecoding::Ieee754Double(aValue);
    }
} // namespace ExtensionModule
