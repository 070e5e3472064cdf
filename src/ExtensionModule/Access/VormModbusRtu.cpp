// The access layer's session: connection, request table and driver calls, request building handed
// to the folding, re-addressing, time synchronisation and teardown.
//
// Runs on the backend's threads (and on the driver's, from inside a receiver), with the table lock
// as VormModbusRtu.h orders the locks. Calls out to the driver only, through SendRequest.
#include "ExtensionModule/Access/VormModbusRtu.h"

#include <utility>
#include <vector>

#include "ExtensionModule/Access/AccessLog.h"
#include "ExtensionModule/Access/AccessText.h"
#include "ExtensionModule/Access/RequestBuilding.h"

namespace ExtensionModule
{
    using AccessLog::gcModule;
    using AccessText::AddressOf;
    using AccessText::gcAddressKey;
    using AccessText::ToText;

    VormModbusRtu::VormModbusRtu(std::string aProductType, tUpdateVirtualProduct aServiceFunction,
                                 tUpdateVirtualProduct aSettingFunction)
        : mFieldbusSettings(), mContainerMap(), mContainerMapMutex(), mpFieldbusDriver(), mProductType(std::move(aProductType)),
          mUpdateSystemDatas(std::move(aServiceFunction)), mUpdateSettings(std::move(aSettingFunction)),
          mGroupRequestActive(false), mGroupData(), mRequestCache(), mServiceList(),
          mpAnswerRouting(std::make_shared<AnswerRouting>())
    {
    }

    VormModbusRtu::~VormModbusRtu()
    {
        // First of all no answer reaches the access layer any more: those inside on other threads
        // end first, so that no receiver runs (nor calls back in) while the tables are torn down.
        mpAnswerRouting->Close();
        std::vector<ModbusContainer*> wDiscarded;
        {
            // No answer runs on another thread any more, so no withdrawal lets the lock go.
            std::unique_lock<std::mutex> wLock(mContainerMapMutex);
            auto wIt = mContainerMap.begin();
            while (wIt != mContainerMap.end())
            {
                const std::uint16_t wRequestId = static_cast<std::uint16_t>(wIt->first);
                ModbusContainer* wpContainer = wIt->second;
                ++wIt;
                if (RemoveFieldbusRequest(wLock, wRequestId, true) == eWithdrawal::ACCEPTED)
                {
                    continue;
                }
                // A live driver that refused the withdrawal still holds the container and may call it
                // back (the closed gate stops that): it is the driver's. Without a driver nobody holds it.
                if (mpFieldbusDriver.expired())
                {
                    UnfileRequest(mContainerMap.find(static_cast<std::uint64_t>(wRequestId)));
                    wDiscarded.push_back(wpContainer);
                }
            }
            // Every group request is withdrawn now, so no group answer can be delivering; the members
            // of every group go, also those of a group folded without a group request.
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            for (const auto& wGroup : mServiceList.GetMembers())
            {
                wDiscarded.insert(wDiscarded.end(), wGroup.second.begin(), wGroup.second.end());
            }
            mServiceList = PelServices();
            mRequestCache = PelRequests();
        }
        for (ModbusContainer* wpContainer : wDiscarded)
        {
            mpAnswerRouting->Discard(wpContainer);
        }
    }

    bool VormModbusRtu::Initialize(std::weak_ptr<IFieldbusDriver> apDriver,
                                   const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        const std::string wOrigin = AccessLog::Origin("Initialize");
        LoggingModule::LoggerManager::LogInformationObjectMethod(gcModule, wOrigin);
        std::shared_ptr<IFieldbusDriver> wpDriver = apDriver.lock();
        if (!wpDriver || wpDriver->GetName() != "MODBUSRTU")
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "Bad drive provided");
            return false;
        }
        if (arCommSettings.count(gcAddressKey) == 0)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin,
                                                          std::string("Could not find setting '") + gcAddressKey);
            return false;
        }
        // AddRequest and Update read these under the table lock, possibly on other threads.
        std::lock_guard<std::mutex> wLock(mContainerMapMutex);
        mpFieldbusDriver = apDriver;
        mFieldbusSettings = arCommSettings;
        return true;
    }

    void VormModbusRtu::InitializeGroupData(ConfigurationModule::GroupsConfigMap& wrGroup)
    {
        std::lock_guard<std::mutex> wLock(mContainerMapMutex);
        if (!wrGroup.empty())
        {
            mGroupData = wrGroup;
        }
        mGroupRequestActive = true;
    }

    bool VormModbusRtu::Update(const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        const std::string wOrigin = AccessLog::Origin("Update");
        LoggingModule::LoggerManager::LogInformationObjectMethod(gcModule, wOrigin);
        auto wNewAddressIt = arCommSettings.find(gcAddressKey);
        if (wNewAddressIt == arCommSettings.end())
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin,
                                                          std::string("Could not find setting '") + gcAddressKey);
            return false;
        }
        const std::string& wNewAddress = wNewAddressIt->second;
        // The settings are read and stored under the table lock too: AddRequest reads them on other threads.
        std::unique_lock<std::mutex> wLock(mContainerMapMutex);
        // With no address stored yet nothing can be filed; the texts then count as different.
        auto wOldAddressIt = mFieldbusSettings.find(gcAddressKey);
        const bool wAddressChanged = wOldAddressIt == mFieldbusSettings.end() || wOldAddressIt->second != wNewAddress;
        // Stored first: a request filed while this one waits for an answer goes to the new address.
        mFieldbusSettings = arCommSettings;
        if (wAddressChanged)
        {
            const ContainerByRequestIdMapType wSnapshot = mContainerMap;
            for (const auto& wEntry : wSnapshot)
            {
                const std::uint16_t wOldId = static_cast<std::uint16_t>(wEntry.first);
                ModbusContainer* wpContainer = wEntry.second;
                // Gone or moved meanwhile (while a withdrawal waited for an answer): not this entry any more.
                auto wFiled = mContainerMap.find(wEntry.first);
                if (wFiled == mContainerMap.end() || wFiled->second != wpContainer)
                {
                    continue;
                }
                eModbusContainerRequestType wType = wpContainer->GetContainerRequestType();
                // A refused withdrawal leaves the request as it was: filed, typed and addressed as before.
                if (RemoveFieldbusRequest(wLock, wOldId, false, &wType) != eWithdrawal::ACCEPTED)
                {
                    continue;
                }
                std::uint16_t wGroupId = 0;
                const bool wIsGroupRequest = mRequestCache.GetGroupIdFromRequestFBID(wOldId, wGroupId);
                const bool wIsGroupedSingle = !wIsGroupRequest && mRequestCache.GetGroupIdFromSingleRequestFBID(wOldId, wGroupId);
                {
                    std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                    std::uint16_t wDropped = 0;
                    if (wIsGroupRequest)
                    {
                        mRequestCache.GetAndRemoveGroupRequest(wGroupId, wDropped);
                    }
                    else if (wIsGroupedSingle)
                    {
                        mRequestCache.RemoveSingleRequest(wOldId);
                    }
                }
                wpContainer->SetContainerRequestType(wType);
                wpContainer->SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wNewAddress);
                mpAnswerRouting->ResumeCallBacks(wpContainer);
                const bool wSent = AddFieldbusRequest(wpContainer);
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                if (wSent && wIsGroupRequest)
                {
                    mRequestCache.AddGroupRequest(wGroupId, static_cast<std::uint16_t>(wpContainer->GetFieldbusRequestId()));
                }
                else if (wSent && wIsGroupedSingle)
                {
                    mRequestCache.AddSingleRequest(wGroupId, static_cast<std::uint16_t>(wpContainer->GetFieldbusRequestId()));
                }
                else if (!wSent && wIsGroupedSingle)
                {
                    // The refused container is gone: it no longer counts in its group.
                    mServiceList.DecServiceNumber(wGroupId);
                }
            }
            // Members are sent on their own again when their group dissolves: they must carry the new address.
            // A group answer may be reading a member's other parameters meanwhile: only the value of
            // the address, which it never reads, is written.
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            for (const auto& wGroup : mServiceList.GetMembers())
            {
                for (ModbusContainer* wpMember : wGroup.second)
                {
                    wpMember->SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wNewAddress);
                }
            }
        }
        return true;
    }

    bool VormModbusRtu::AddRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                   ConfigurationModule::sServiceConfigType aSettings)
    {
        if (!aSettings.mConfigured)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin("AddRequest"),
                                                          "Settings item(s) missing .");
            return false;
        }
        eModbusContainerRequestType wType = MODBUS_REQ_DIAG_READ;
        if (!RequestBuilding::ServiceRequestType(aSettings, wType))
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin("AddRequest"),
                                                          "Unsupported request type " +
                                                              ToText(static_cast<std::int32_t>(aSettings.mType)));
            return false;
        }
        auto* wpContainer = new ModbusContainer(wType, MakeResultCallback(CoreModule::ServiceType));
        RequestBuilding::FillServiceRequest(*wpContainer, aSettings, aChannelId, aServiceId, StoredAddress());

        if (!AddSingleOrGroupedRequest(wpContainer))
        {
            return false;
        }
        LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin("AddRequest"),
                                                      mProductType + " (" + ToText(aChannelId) + ", " + ToText(aServiceId) +
                                                          ") request added.");
        return true;
    }

    bool VormModbusRtu::AddRequest(std::uint16_t aChannelId, std::uint16_t aSettingId,
                                   ConfigurationModule::sSettingConfigType aSettings)
    {
        if (!aSettings.mConfigured)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin("AddRequest"), "Settings item(s) missing.");
            return false;
        }
        auto* wpContainer = new ModbusContainer(MODBUS_REQ_DATA_LONG_TIME_READ, MakeResultCallback(CoreModule::SettingType));
        RequestBuilding::FillSettingRequest(*wpContainer, aSettings, aChannelId, aSettingId, StoredAddress());

        if (!AddSingleOrGroupedRequest(wpContainer))
        {
            return false;
        }
        LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin("AddRequest"),
                                                      mProductType + " (" + ToText(aChannelId) + ", " + ToText(aSettingId) +
                                                          ") request added.");
        return true;
    }

    std::string VormModbusRtu::StoredAddress()
    {
        std::lock_guard<std::mutex> wLock(mContainerMapMutex);
        return AddressOf(mFieldbusSettings);
    }

    bool VormModbusRtu::AddTimeSynchroRequest()
    {
        auto* wpContainer = new ModbusContainer(MODBUS_REQ_BROADCAST_TIME_SYNC, ModbusContainer::ResultProcessingCallback());
        if (!SendRequest(wpContainer))
        {
            // Refused: still ours, and nobody else holds it.
            delete wpContainer;
            return false;
        }
        // Accepted: the broadcast container is the driver's from now on.
        return true;
    }

    bool VormModbusRtu::RemoveTimeSynchroRequest()
    {
        auto* wpContainer =
            new ModbusContainer(MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC, ModbusContainer::ResultProcessingCallback());
        // The driver recognises the withdrawal by its type and keeps no reference to this container.
        const bool wAccepted = SendRequest(wpContainer);
        delete wpContainer;
        return wAccepted;
    }

    bool VormModbusRtu::AddFieldbusRequest(ModbusContainer* apContainer)
    {
        if (!SendRequest(apContainer))
        {
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin("AddFieldbusRequest"),
                                                          "Fail to add fielbus request (ReqId) : " +
                                                              ToText(apContainer->GetFieldbusRequestId()));
            // The driver did not take it and nothing else refers to it: it is discarded here, so the
            // caller must not use the pointer after a refusal.
            mpAnswerRouting->Discard(apContainer);
            return false;
        }
        FileRequest(apContainer);
        return true;
    }

    void VormModbusRtu::FileRequest(ModbusContainer* apContainer)
    {
        const std::uint64_t wRequestId = apContainer->GetFieldbusRequestId();
        auto wIt = mContainerMap.find(wRequestId);
        if (wIt != mContainerMap.end())
        {
            // An entry already filed under that identifier is replaced.
            UnfileRequest(wIt);
        }
        mContainerMap.emplace(wRequestId, apContainer);
        CoreModule::RawData& wrData = apContainer->GetTheContainerRawData();
        mRequestsByStamp[(static_cast<std::uint32_t>(wrData.GetChannel()) << 16) | wrData.GetIdentifier()].insert(wRequestId);
    }

    void VormModbusRtu::UnfileRequest(ContainerByRequestIdMapType::iterator aIt)
    {
        CoreModule::RawData& wrData = aIt->second->GetTheContainerRawData();
        auto wStampIt = mRequestsByStamp.find((static_cast<std::uint32_t>(wrData.GetChannel()) << 16) | wrData.GetIdentifier());
        if (wStampIt != mRequestsByStamp.end())
        {
            wStampIt->second.erase(aIt->first);
            if (wStampIt->second.empty())
            {
                mRequestsByStamp.erase(wStampIt);
            }
        }
        mContainerMap.erase(aIt);
    }

    VormModbusRtu::eWithdrawal VormModbusRtu::RemoveFieldbusRequest(std::unique_lock<std::mutex>& arLock,
                                                                    std::uint16_t aRequestId, bool aDelete,
                                                                    eModbusContainerRequestType* apFormerType)
    {
        auto wIt = mContainerMap.find(static_cast<std::uint64_t>(aRequestId));
        if (wIt == mContainerMap.end())
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin("RemoveFieldbusRequest"),
                                                          "No request is active.");
            return eWithdrawal::REFUSED;
        }
        ModbusContainer* wpContainer = wIt->second;
        // From here on no answer of it reaches a receiver, so the driver never waits for one under the
        // lock. One already being delivered on another thread may call in: it finishes with the lock
        // let go, and the entry is looked at again (its stamp too, should the memory have been reused).
        if (mpAnswerRouting->StopCallBacks(wpContainer))
        {
            const CoreModule::RawData& wrData = wpContainer->GetTheContainerRawData();
            const std::uint16_t wChannel = wrData.GetChannel();
            const std::uint16_t wId = wrData.GetIdentifier();
            arLock.unlock();
            mpAnswerRouting->WaitForOtherThreads(wpContainer);
            arLock.lock();
            wIt = mContainerMap.find(static_cast<std::uint64_t>(aRequestId));
            if (wIt == mContainerMap.end() || wIt->second != wpContainer ||
                wpContainer->GetTheContainerRawData().GetChannel() != wChannel ||
                wpContainer->GetTheContainerRawData().GetIdentifier() != wId)
            {
                mpAnswerRouting->ResumeCallBacks(wpContainer);
                return eWithdrawal::GONE;
            }
        }
        const eModbusContainerRequestType wType = wpContainer->GetContainerRequestType();
        if (apFormerType != nullptr)
        {
            *apFormerType = wType;
        }
        wpContainer->SetContainerRequestType(MODBUS_REQ_REMOVE);
        if (!SendRequest(wpContainer))
        {
            // The driver still serves it as the read it was: it must not claim to be a removal.
            wpContainer->SetContainerRequestType(wType);
            mpAnswerRouting->ResumeCallBacks(wpContainer);
            return eWithdrawal::REFUSED;
        }
        UnfileRequest(wIt);
        if (aDelete)
        {
            // Withdrawn from inside its own call-back, it goes once that call-back has returned.
            mpAnswerRouting->Discard(wpContainer);
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, AccessLog::Origin("RemoveFieldbusRequest"),
                                                          "Delete ModbusContainer");
        }
        return eWithdrawal::ACCEPTED;
    }

    bool VormModbusRtu::GetContainerId(int aChannelId, std::uint16_t aServiceId, std::uint16_t& arRequestId)
    {
        if (aChannelId < 0 || aChannelId > 0xFFFF)
        {
            return false;
        }
        auto wStampIt = mRequestsByStamp.find((static_cast<std::uint32_t>(aChannelId) << 16) | aServiceId);
        if (wStampIt == mRequestsByStamp.end())
        {
            return false;
        }
        // Ascending, as a walk over the table finds them.
        for (std::uint64_t wFiledId : wStampIt->second)
        {
            const std::uint16_t wRequestId = static_cast<std::uint16_t>(wFiledId);
            std::uint16_t wGroupId = 0;
            // A group's block read carries an unstamped raw datum (channel 0, identifier 0): never a match.
            if (mRequestCache.GetGroupIdFromRequestFBID(wRequestId, wGroupId))
            {
                continue;
            }
            arRequestId = wRequestId;
            return true;
        }
        return false;
    }

    bool VormModbusRtu::SendRequest(ModbusContainer* apContainer)
    {
        std::shared_ptr<IFieldbusDriver> wpDriver = mpFieldbusDriver.lock();
        if (!wpDriver)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin("SendRequest"),
                                                          "No connected fieldbus driver.");
            return false;
        }
        if (wpDriver->Request(apContainer) != eFieldbusErrorType::NO_ERROR)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, AccessLog::Origin("SendRequest"), "Request failed.");
            return false;
        }
        return true;
    }
} // namespace ExtensionModule
