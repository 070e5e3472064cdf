// The Modbus RTU access layer: connection, request table, request building, re-addressing,
// time synchronisation, register-group folding and the decoding of answers.
#include "ExtensionModule/Access/VormModbusRtu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ExtensionModule/Access/NumberText.h"
#include "ExtensionModule/Access/StringConverter.h"
#include "LoggingModule/LoggerManager.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        const LoggingModule::eLogModuleType gcModule = LoggingModule::LOG_MODULE_EXTENSION;
        const char* const gcAddressKey = "address";

        template <typename T> std::string Origin(T apThis, const char* apOperation)
        {
            return std::string(typeid(apThis).name()) + "::" + apOperation;
        }

        template <typename T> std::string ToText(const T& arValue)
        {
            return NumberText::Decimal(arValue);
        }

        // Decimal texts are parsed without throwing; a text that is not wholly a number keeps the default.
        std::int64_t ParseInt64(const std::string& arText, std::int64_t aDefault)
        {
            std::int64_t wValue = aDefault;
            return NumberText::ParseInteger(arText, wValue) ? wValue : aDefault;
        }

        double ParseDouble(const std::string& arText, double aDefault)
        {
            double wValue = aDefault;
            return NumberText::ParseReal(arText, wValue) ? wValue : aDefault;
        }

        std::int64_t ParameterAsInt64(const ModbusContainer& arContainer, eModbusRequestParameterType aKind,
                                      std::int64_t aDefault)
        {
            std::string wText;
            if (!arContainer.GetRequestParameterValue(aKind, wText))
            {
                return aDefault;
            }
            return ParseInt64(wText, aDefault);
        }

        // Reads a 16-bit parameter; false when it is absent or not a number.
        bool ParameterAsUint16(const ModbusContainer& arContainer, eModbusRequestParameterType aKind, std::uint16_t& arValue)
        {
            std::string wText;
            if (!arContainer.GetRequestParameterValue(aKind, wText))
            {
                return false;
            }
            const std::int64_t wMissing = std::numeric_limits<std::int64_t>::min();
            const std::int64_t wValue = ParseInt64(wText, wMissing);
            if (wValue == wMissing)
            {
                return false;
            }
            arValue = static_cast<std::uint16_t>(wValue);
            return true;
        }

        // Mask, rank and not-available value go out only when the configuration sets them, in this order.
        template <typename Settings>
        void AddValueSelection(ModbusContainer& arContainer, const Settings& arSettings)
        {
            if (arSettings.mValueMask > 0)
            {
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_MASK, ToText(arSettings.mValueMask));
            }
            if (arSettings.mValueRank > 0)
            {
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_RANK, ToText(arSettings.mValueRank));
            }
            if (arSettings.mHasValueNotAvailable)
            {
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL,
                                                NumberText::Fixed(arSettings.mValueNotAvailable));
            }
        }

        // An answer holds exactly two bytes per register it was asked for.
        bool HasWordCount(const CoreModule::RawData::UndecodedRawDataType& arRawData, std::uint16_t aWordCount,
                          const std::string& arOrigin)
        {
            const std::size_t wExpectedBytes = 2U * static_cast<std::size_t>(aWordCount);
            if (arRawData.size() == wExpectedBytes)
            {
                return true;
            }
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, arOrigin,
                                                          "Format ID and data size are not consistent. Expected (byte) : " +
                                                              ToText(wExpectedBytes) + "Real : " + ToText(arRawData.size()));
            return false;
        }

        std::string AddressOf(const ConfigurationModule::DictionnaryType& arSettings)
        {
            auto wIt = arSettings.find(gcAddressKey);
            return wIt == arSettings.end() ? std::string() : wIt->second;
        }
    }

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
            std::lock_guard<std::mutex> wLock(mContainerMapMutex);
            auto wIt = mContainerMap.begin();
            while (wIt != mContainerMap.end())
            {
                const std::uint16_t wRequestId = static_cast<std::uint16_t>(wIt->first);
                ModbusContainer* wpContainer = wIt->second;
                ++wIt;
                if (RemoveFieldbusRequest(wRequestId, true))
                {
                    continue;
                }
                // A live driver that refused the withdrawal still holds the container and may call it
                // back (the closed gate stops that): it is the driver's. Without a driver nobody holds it.
                if (mpFieldbusDriver.expired())
                {
                    mContainerMap.erase(static_cast<std::uint64_t>(wRequestId));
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
            wpTo->ProcessResponse(apContainer, wType);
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

    bool VormModbusRtu::Initialize(std::weak_ptr<IFieldbusDriver> apDriver,
                                   const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        const std::string wOrigin = Origin(this, "Initialize");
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
        const std::string wOrigin = Origin(this, "Update");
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
        std::lock_guard<std::mutex> wLock(mContainerMapMutex);
        // With no address stored yet nothing can be filed; the texts then count as different.
        auto wOldAddressIt = mFieldbusSettings.find(gcAddressKey);
        if (wOldAddressIt == mFieldbusSettings.end() || wOldAddressIt->second != wNewAddress)
        {
            const ContainerByRequestIdMapType wSnapshot = mContainerMap;
            for (const auto& wEntry : wSnapshot)
            {
                const std::uint16_t wOldId = static_cast<std::uint16_t>(wEntry.first);
                ModbusContainer* wpContainer = wEntry.second;
                const eModbusContainerRequestType wType = wpContainer->GetContainerRequestType();
                std::uint16_t wGroupId = 0;
                const bool wIsGroupRequest = mRequestCache.GetGroupIdFromRequestFBID(wOldId, wGroupId);
                const bool wIsGroupedSingle = !wIsGroupRequest && mRequestCache.GetGroupIdFromSingleRequestFBID(wOldId, wGroupId);

                // A refused withdrawal leaves the request as it was: filed, typed and addressed as before.
                if (!RemoveFieldbusRequest(wOldId, false))
                {
                    continue;
                }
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
        mFieldbusSettings = arCommSettings;
        return true;
    }

    bool VormModbusRtu::AddRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                   ConfigurationModule::sServiceConfigType aSettings)
    {
        const std::string wOrigin = Origin(this, "AddRequest");
        if (!aSettings.mConfigured)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "Settings item(s) missing .");
            return false;
        }
        // Only the read and write types have a request type of the same number.
        const std::int32_t wTypeNumber = static_cast<std::int32_t>(aSettings.mType);
        if (wTypeNumber < static_cast<std::int32_t>(MODBUS_REQ_DIAG_READ) ||
            wTypeNumber > static_cast<std::int32_t>(MODBUS_REQ_TIME_WRITE))
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "Unsupported request type " + ToText(wTypeNumber));
            return false;
        }
        auto* wpContainer = new ModbusContainer(static_cast<eModbusContainerRequestType>(wTypeNumber),
                                                MakeResultCallback(CoreModule::ServiceType));
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, StoredAddress());
        if (aSettings.mAccessConfigured)
        {
            wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, ToText(static_cast<int>(aSettings.mLength)));
            wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, ToText(static_cast<int>(aSettings.mAddress)));
        }
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, ToText(static_cast<int>(aSettings.mPriority)));
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, ToText(static_cast<int>(aSettings.mFormatId)));
        if (aSettings.mGroupId > 0)
        {
            wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_GROUP_ID, ToText(static_cast<int>(aSettings.mGroupId)));
        }
        AddValueSelection(*wpContainer, aSettings);
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, ToText(aSettings.mLittleEndian ? 1 : 0));

        CoreModule::RawData& wrData = wpContainer->GetTheContainerRawData();
        wrData.SetUnit(aSettings.mUnitId);
        wrData.SetResolution(aSettings.mResolution);
        wrData.SetSystemId(aChannelId, aServiceId);
        wrData.SetOffset(aSettings.mOffset);

        if (!AddSingleOrGroupedRequest(wpContainer))
        {
            return false;
        }
        LoggingModule::LoggerManager::LogDebugMessage(
            gcModule, wOrigin, mProductType + " (" + ToText(aChannelId) + ", " + ToText(aServiceId) + ") request added.");
        return true;
    }

    bool VormModbusRtu::AddRequest(std::uint16_t aChannelId, std::uint16_t aSettingId,
                                   ConfigurationModule::sSettingConfigType aSettings)
    {
        const std::string wOrigin = Origin(this, "AddRequest");
        if (!aSettings.mConfigured)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "Settings item(s) missing.");
            return false;
        }
        auto* wpContainer = new ModbusContainer(MODBUS_REQ_DATA_LONG_TIME_READ, MakeResultCallback(CoreModule::SettingType));
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, StoredAddress());
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, ToText(static_cast<int>(aSettings.mAddress)));
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600");
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, ToText(static_cast<int>(aSettings.mLength)));
        if (aSettings.mGroupId > 0)
        {
            wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_GROUP_ID, ToText(static_cast<int>(aSettings.mGroupId)));
        }
        wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, ToText(static_cast<int>(aSettings.mFormatId)));
        AddValueSelection(*wpContainer, aSettings);

        CoreModule::RawData& wrData = wpContainer->GetTheContainerRawData();
        wrData.SetUnit(SystemReferentialModule::SYSTEM_UNIT_NONE);
        wrData.SetResolution(aSettings.mResolution);
        wrData.SetSystemId(aChannelId, aSettingId);

        if (!AddSingleOrGroupedRequest(wpContainer))
        {
            return false;
        }
        LoggingModule::LoggerManager::LogDebugMessage(
            gcModule, wOrigin, mProductType + " (" + ToText(aChannelId) + ", " + ToText(aSettingId) + ") request added.");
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

    bool VormModbusRtu::RemoveRequest(int aChannelId, std::uint16_t aServiceId)
    {
        return RemoveSingleOrGroupedRequest(aChannelId, aServiceId);
    }

    bool VormModbusRtu::AddFieldbusRequest(ModbusContainer* apContainer)
    {
        if (!SendRequest(apContainer))
        {
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, Origin(this, "AddFieldbusRequest"),
                                                          "Fail to add fielbus request (ReqId) : " +
                                                              ToText(apContainer->GetFieldbusRequestId()));
            // The driver did not take it and nothing else refers to it: it is discarded here, so the
            // caller must not use the pointer after a refusal.
            mpAnswerRouting->Discard(apContainer);
            return false;
        }
        mContainerMap[apContainer->GetFieldbusRequestId()] = apContainer;
        return true;
    }

    bool VormModbusRtu::RemoveFieldbusRequest(std::uint16_t aRequestId, bool aDelete)
    {
        const std::string wOrigin = Origin(this, "RemoveFieldbusRequest");
        auto wIt = mContainerMap.find(static_cast<std::uint64_t>(aRequestId));
        if (wIt == mContainerMap.end())
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "No request is active.");
            return false;
        }
        ModbusContainer* wpContainer = wIt->second;
        const eModbusContainerRequestType wType = wpContainer->GetContainerRequestType();
        wpContainer->SetContainerRequestType(MODBUS_REQ_REMOVE);
        if (!SendRequest(wpContainer))
        {
            // The driver still serves it as the read it was: it must not claim to be a removal.
            wpContainer->SetContainerRequestType(wType);
            return false;
        }
        mContainerMap.erase(wIt);
        if (aDelete)
        {
            // Withdrawn from inside its own call-back, it goes once that call-back has returned.
            mpAnswerRouting->Discard(wpContainer);
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, wOrigin, "Delete ModbusContainer");
        }
        return true;
    }

    bool VormModbusRtu::GetContainerId(int aChannelId, std::uint16_t aServiceId, std::uint16_t& arRequestId)
    {
        for (const auto& wEntry : mContainerMap)
        {
            const std::uint16_t wRequestId = static_cast<std::uint16_t>(wEntry.first);
            std::uint16_t wGroupId = 0;
            // A group's block read carries an unstamped raw datum (channel 0, identifier 0): never a match.
            if (mRequestCache.GetGroupIdFromRequestFBID(wRequestId, wGroupId))
            {
                continue;
            }
            CoreModule::RawData& wrData = wEntry.second->GetTheContainerRawData();
            if (wrData.GetChannel() == aChannelId && wrData.GetIdentifier() == aServiceId)
            {
                arRequestId = wRequestId;
                return true;
            }
        }
        return false;
    }

    bool VormModbusRtu::SendRequest(ModbusContainer* apContainer)
    {
        const std::string wOrigin = Origin(this, "SendRequest");
        std::shared_ptr<IFieldbusDriver> wpDriver = mpFieldbusDriver.lock();
        if (!wpDriver)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "No connected fieldbus driver.");
            return false;
        }
        if (wpDriver->Request(apContainer) != eFieldbusErrorType::NO_ERROR)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin, "Request failed.");
            return false;
        }
        return true;
    }

    // How answers are kept apart from additions, removals, re-addressing and destruction. The table
    // lock is held across the driver's Request, and the driver's Request may wait for an answer in
    // flight, so no answer may ever wait for the table lock.
    // - A single request is called back only by the driver, which stops calling a container back before
    //   it accepts its removal; a container withdrawn from inside its own call-back is deleted once that
    //   call-back has returned (AnswerRouting).
    // - A group answer takes the answer mutex only to read the group tables: it copies the member list,
    //   and before each member looks it up again and marks it as called back. It delivers with no lock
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
                              ParameterAsUint16(*apContainer, MODBUS_REQ_PARAM_DATA_GROUP_ID, wGroupId);
        if (!wGrouped)
        {
            return AddFieldbusRequest(apContainer);
        }

        const std::string wOrigin = Origin(this, "AddSingleOrGroupedRequest");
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
            return AddGroupedSingleRequest(apContainer, wGroupId, wOrigin);
        }

        FoldSingleRequests(wGroupId);
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            mServiceList.SetServiceContainer(wGroupId, apContainer);
        }
        if (!mRequestCache.IsGroupRequestExist(wGroupId))
        {
            auto wGroupIt = mGroupData.find(wGroupId);
            if (wGroupIt == mGroupData.end())
            {
                LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin,
                                                              "No configuration found for group " + ToText(wGroupId));
                return true;
            }
            auto* wpGroup = new ModbusContainer(wType, MakeGroupResultCallback());
            wpGroup->AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, AddressOf(mFieldbusSettings));
            wpGroup->AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, ToText(static_cast<int>(wGroupIt->second.mAddress)));
            wpGroup->AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, ToText(static_cast<int>(wGroupIt->second.mLength)));
            wpGroup->AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, "2");
            std::string wCycle;
            if (wType == MODBUS_REQ_DATA_LONG_TIME_READ &&
                apContainer->GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wCycle))
            {
                wpGroup->AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wCycle);
            }
            // An answer arriving before the record below is in place finds no group and is dropped;
            // the next one is delivered.
            if (AddFieldbusRequest(wpGroup))
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                mRequestCache.AddGroupRequest(wGroupId, static_cast<std::uint16_t>(wpGroup->GetFieldbusRequestId()));
            }
            else
            {
                LoggingModule::LoggerManager::LogDebugMessage(
                    gcModule, wOrigin, mProductType + "group request (" + ToText(wGroupId) + ") can not be added");
            }
        }
        return true;
    }

    void VormModbusRtu::FoldSingleRequests(std::uint16_t aGroupId)
    {
        const std::string wOrigin = Origin(this, "AddSingleOrGroupedRequest");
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
            LoggingModule::LoggerManager::LogDebugMessage(
                gcModule, wOrigin, "Remove group request of GID: " + ToText(aGroupId) + " and FBID: " + ToText(wRequestId));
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
            LoggingModule::LoggerManager::LogDebugMessage(gcModule, Origin(this, "AddSingleOrGroupedRequest"),
                                                          "Remove group request of GID: " + ToText(aGroupId) +
                                                              " and FBID: " + ToText(wGroupRequestId));
        }
        const std::string wOrigin = Origin(this, "RemoveSingleOrGroupedRequest");
        for (ModbusContainer* wpMember : wMembers)
        {
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                UnlinkMember(wpMember);
                mServiceList.IncServiceNumber(aGroupId);
            }
            AddGroupedSingleRequest(wpMember, aGroupId, wOrigin);
        }
        return true;
    }

    bool VormModbusRtu::AddGroupedSingleRequest(ModbusContainer* apContainer, std::uint16_t aGroupId,
                                                const std::string& arOrigin)
    {
        if (!AddFieldbusRequest(apContainer))
        {
            // Refused and deleted: it is not held, so it no longer counts in its group.
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            mServiceList.DecServiceNumber(aGroupId);
            return false;
        }
        const std::uint64_t wRequestId = apContainer->GetFieldbusRequestId();
        LoggingModule::LoggerManager::LogDebugMessage(gcModule, arOrigin,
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
            ModbusContainer* wpFirst = nullptr;
            for (const auto& wGroup : mServiceList.GetMembers())
            {
                for (ModbusContainer* wpCandidate : wGroup.second)
                {
                    CoreModule::RawData& wrCandidate = wpCandidate->GetTheContainerRawData();
                    if (wrCandidate.GetChannel() == wChannel && wrCandidate.GetIdentifier() == wId)
                    {
                        wpFirst = wpCandidate;
                        break;
                    }
                }
                if (wpFirst != nullptr)
                {
                    break;
                }
            }
            std::uint16_t wGroupId = 0;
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
        const std::string wOrigin = Origin(this, "RemoveSingleOrGroupedRequest");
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
                for (const auto& wGroup : mServiceList.GetMembers())
                {
                    for (ModbusContainer* wpCandidate : wGroup.second)
                    {
                        CoreModule::RawData& wrData = wpCandidate->GetTheContainerRawData();
                        if (wpMember == nullptr && wrData.GetChannel() == wChannel && wrData.GetIdentifier() == aServiceId)
                        {
                            wpMember = wpCandidate;
                        }
                    }
                }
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
        PelServices::ContainerListType wMembers;
        {
            std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
            if (!mRequestCache.GetGroupIdFromRequestFBID(static_cast<std::uint16_t>(wpGroup->GetFieldbusRequestId()), wGroupId) ||
                !mServiceList.GetServicesContainerList(wGroupId, wMembers))
            {
                return;
            }
        }
        const eFieldbusErrorType wError = wpGroup->GetRequestError();
        for (ModbusContainer* wpMember : wMembers)
        {
            AnswerRouting::CallBack wCallBack;
            {
                std::lock_guard<std::mutex> wAnswerLock(mGroupAnswerMutex);
                const auto& wGroups = mServiceList.GetMembers();
                auto wGroupIt = wGroups.find(wGroupId);
                if (wGroupIt == wGroups.end() ||
                    std::find(wGroupIt->second.begin(), wGroupIt->second.end(), wpMember) == wGroupIt->second.end())
                {
                    continue;
                }
                wCallBack = mpAnswerRouting->StartCallBack(wpMember);
            }
            wpMember->SetRequestError(wError);
            if (wError == eFieldbusErrorType::NO_ERROR)
            {
                CoreModule::RawData::UndecodedRawDataType wSlice;
                GetIndividualDataFromGroupedRequest(wpGroup, wpMember, wSlice);
                wpMember->SetResults(wSlice);
            }
            wpMember->ResultCallback();
        }
    }

    void VormModbusRtu::GetIndividualDataFromGroupedRequest(ModbusContainer* apGroupedContainer,
                                                            ModbusContainer* apSingleContainer,
                                                            CoreModule::RawData::UndecodedRawDataType& arData)
    {
        if (apGroupedContainer == nullptr || apSingleContainer == nullptr)
        {
            return;
        }
        std::uint16_t wGroupAddress = 0;
        std::uint16_t wGroupLength = 0;
        std::uint16_t wAddress = 0;
        std::uint16_t wLength = 0;
        if (!ParameterAsUint16(*apGroupedContainer, MODBUS_REQ_PARAM_DATA_ADDRESS, wGroupAddress) ||
            !ParameterAsUint16(*apGroupedContainer, MODBUS_REQ_PARAM_DATA_LENGTH, wGroupLength) ||
            !ParameterAsUint16(*apSingleContainer, MODBUS_REQ_PARAM_DATA_ADDRESS, wAddress) ||
            !ParameterAsUint16(*apSingleContainer, MODBUS_REQ_PARAM_DATA_LENGTH, wLength))
        {
            return;
        }
        const CoreModule::RawData::UndecodedRawDataType wBlock = apGroupedContainer->GetTheContainerRawData().GetRawBytes();
        const std::int32_t wOffset = static_cast<std::int32_t>(wAddress) - static_cast<std::int32_t>(wGroupAddress);
        const bool wInside = wOffset >= 0 && static_cast<std::int32_t>(wAddress) + wLength <=
                                                 static_cast<std::int32_t>(wGroupAddress) + wGroupLength;
        if (!wInside || wBlock.size() != 2U * static_cast<std::size_t>(wGroupLength))
        {
            return;
        }
        const std::size_t wBegin = 2U * static_cast<std::size_t>(wOffset);
        arData.insert(arData.end(), wBlock.begin() + static_cast<std::ptrdiff_t>(wBegin),
                      wBlock.begin() + static_cast<std::ptrdiff_t>(wBegin + 2U * static_cast<std::size_t>(wLength)));
    }

    void VormModbusRtu::ProcessResponse(IContainer* apContainer, const CoreModule::eSystemDataType aType)
    {
        auto* wpContainer = dynamic_cast<ModbusContainer*>(apContainer);
        if (wpContainer == nullptr)
        {
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, Origin(this, "ProcessResponse"), "Unknown container.");
            return;
        }
        CoreModule::RawData& wrData = wpContainer->GetTheContainerRawData();
        wrData.SetStatus(CoreModule::RAW_DATA_STATUS_ERROR);
        wrData.SetValue(0.0);

        const eFieldbusErrorType wError = wpContainer->GetRequestError();
        if (wError == eFieldbusErrorType::TIMEOUT_ERROR)
        {
            wrData.SetStatus(CoreModule::RAW_DATA_STATUS_TIMEOUT);
        }
        else if (wError == eFieldbusErrorType::NO_ERROR)
        {
            std::string wText;
            const double wNotAvailable = wpContainer->GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL, wText)
                                             ? ParseDouble(wText, std::numeric_limits<double>::quiet_NaN())
                                             : std::numeric_limits<double>::quiet_NaN();
            const std::int64_t wFormatNumber =
                ParameterAsInt64(*wpContainer, MODBUS_REQ_PARAM_DATA_FORMAT, ConfigurationModule::VALUE_FORMAT_U16);
            // A number that names no format is never made a format value: it is unhandled, named as read.
            const bool wKnownFormat = wFormatNumber >= ConfigurationModule::VALUE_FORMAT_UNKNOWN &&
                                      wFormatNumber <= ConfigurationModule::VALUE_FORMAT_BINARY;
            const auto wFormat = wKnownFormat ? static_cast<ConfigurationModule::eValueFormatType>(wFormatNumber)
                                              : ConfigurationModule::VALUE_FORMAT_UNKNOWN;
            std::uint16_t wLength = 1;
            if (!ParameterAsUint16(*wpContainer, MODBUS_REQ_PARAM_DATA_LENGTH, wLength))
            {
                wLength = 1;
            }
            // Read at full width as a signed 64-bit number and applied as its bit pattern.
            const std::uint64_t wMask = static_cast<std::uint64_t>(ParameterAsInt64(*wpContainer, MODBUS_REQ_PARAM_MASK, 0));
            const std::int64_t wRank = ParameterAsInt64(*wpContainer, MODBUS_REQ_PARAM_RANK, 0);
            const CoreModule::RawData::UndecodedRawDataType wBytes = wrData.GetRawBytes();
            bool wConverted = false;

            if (wFormat == ConfigurationModule::VALUE_FORMAT_STRING || wFormat == ConfigurationModule::VALUE_FORMAT_VERSION)
            {
                std::string wValue;
                if (SetRawValueFromItsFormat(wBytes, wFormat, wLength, wValue))
                {
                    wrData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
                    wrData.SetValue(wValue);
                    wConverted = true;
                }
            }
            else if (wFormat == ConfigurationModule::VALUE_FORMAT_BINARY)
            {
                std::uint64_t wValue = 0;
                if (ConvertRawData(wBytes, wLength, wValue))
                {
                    wConverted = true;
                    if (static_cast<double>(wValue) == wNotAvailable || wRank <= 0)
                    {
                        wrData.SetStatus(CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE);
                    }
                    else
                    {
                        // Rank 1 is the least significant bit; a rank beyond 64 names no bit of the value.
                        const bool wSet = wRank <= 64 && ((wValue >> (wRank - 1)) & 1U) != 0;
                        wrData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
                        wrData.SetValue(wSet ? 1.0 : 0.0);
                    }
                }
            }
            else
            {
                std::uint64_t wValue = 0;
                double wDecoded = 0.0;
                if (ConvertRawData(wBytes, wLength, wValue))
                {
                    // The mask goes before the sign is taken.
                    if (wMask != 0)
                    {
                        wValue &= wMask;
                    }
                    if (!wKnownFormat)
                    {
                        LoggingModule::LoggerManager::LogErrorMessage(gcModule, Origin(this, "SetRawValueFromItsFormat"),
                                                                      "Unhandled format ID ." + ToText(wFormatNumber));
                    }
                    else if (SetRawValueFromItsFormat(wValue, wFormat, wDecoded))
                    {
                        wConverted = true;
                        const bool wNotAvailableValue = wDecoded == wNotAvailable ||
                                                        (std::isinf(wNotAvailable) && std::isinf(wDecoded)) ||
                                                        std::isnan(wDecoded);
                        if (wNotAvailableValue)
                        {
                            wrData.SetStatus(CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE);
                            wrData.SetValue(wDecoded);
                        }
                        else
                        {
                            wrData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
                            wrData.SetValue(wrData.GetResolution() * wDecoded);
                        }
                    }
                }
            }

            if (!wConverted)
            {
                LoggingModule::LoggerManager::LogWarnMessage(gcModule, Origin(this, "ProcessResponse"),
                                                             mProductType + " data not updated due to bad conversion (" +
                                                                 ToText(wrData.GetChannel()) + ", " +
                                                                 ToText(wrData.GetIdentifier()) + ")");
            }
        }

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

    bool VormModbusRtu::ConvertRawData(const CoreModule::RawData::UndecodedRawDataType& arRawData,
                                       std::uint16_t aExpectedWordCount, std::uint64_t& aValue)
    {
        if (!HasWordCount(arRawData, aExpectedWordCount, Origin(this, "ConvertRawData")))
        {
            return false;
        }
        // Big-endian fold: shifting drops whatever stands before the last eight bytes.
        std::uint64_t wValue = 0;
        for (std::uint8_t wByte : arRawData)
        {
            wValue = (wValue << 8) | wByte;
        }
        aValue = wValue;
        return true;
    }

    bool VormModbusRtu::SetRawValueFromItsFormat(const std::uint64_t& arRawValue, ConfigurationModule::eValueFormatType aFormat,
                                                 double& arValue)
    {
        switch (aFormat)
        {
        case ConfigurationModule::VALUE_FORMAT_DCHAR:
        case ConfigurationModule::VALUE_FORMAT_U16:
            arValue = static_cast<double>(static_cast<std::uint16_t>(arRawValue));
            return true;
        case ConfigurationModule::VALUE_FORMAT_S16:
            arValue = static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(arRawValue)));
            return true;
        case ConfigurationModule::VALUE_FORMAT_U32:
            arValue = static_cast<double>(static_cast<std::uint32_t>(arRawValue));
            return true;
        case ConfigurationModule::VALUE_FORMAT_S32:
            arValue = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(arRawValue)));
            return true;
        case ConfigurationModule::VALUE_FORMAT_U64:
            arValue = static_cast<double>(arRawValue);
            return true;
        case ConfigurationModule::VALUE_FORMAT_S64:
            arValue = static_cast<double>(static_cast<std::int64_t>(arRawValue));
            return true;
        case ConfigurationModule::VALUE_FORMAT_IEE754_32:
            arValue = ConvertIEE32Format(arRawValue);
            return true;
        case ConfigurationModule::VALUE_FORMAT_IEE754_64:
            arValue = ConvertIEE64Format(arRawValue);
            return true;
        case ConfigurationModule::VALUE_FORMAT_U8:
            arValue = static_cast<double>(static_cast<std::uint8_t>(arRawValue));
            return true;
        case ConfigurationModule::VALUE_FORMAT_S8:
            arValue = static_cast<double>(static_cast<std::int8_t>(static_cast<std::uint8_t>(arRawValue)));
            return true;
        default:
            LoggingModule::LoggerManager::LogErrorMessage(gcModule, Origin(this, "SetRawValueFromItsFormat"),
                                                          "Unhandled format ID ." + ToText(static_cast<int>(aFormat)));
            return false;
        }
    }

    bool VormModbusRtu::SetRawValueFromItsFormat(const CoreModule::RawData::UndecodedRawDataType& arRawData,
                                                 ConfigurationModule::eValueFormatType aFormat, std::uint16_t aExpectedWordCount,
                                                 std::string& arValue)
    {
        const std::string wOrigin = Origin(this, "SetRawValueFromItsFormat");
        if (!HasWordCount(arRawData, aExpectedWordCount, wOrigin))
        {
            return false;
        }
        if (aFormat == ConfigurationModule::VALUE_FORMAT_STRING)
        {
            // Zero bytes anywhere are padding, not an end.
            std::string wText;
            for (std::uint8_t wByte : arRawData)
            {
                if (wByte != 0)
                {
                    wText.push_back(static_cast<char>(wByte));
                }
            }
            arValue = StringConverter::ConvertToUtf8(wText);
            return true;
        }
        if (aFormat == ConfigurationModule::VALUE_FORMAT_VERSION)
        {
            if (arRawData.size() < 3)
            {
                LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin,
                                                              "Version needs 3 bytes. Real : " + ToText(arRawData.size()));
                return false;
            }
            arValue = ToText(static_cast<unsigned>(arRawData[0])) + "." + ToText(static_cast<unsigned>(arRawData[1])) + "." +
                      ToText(static_cast<unsigned>(arRawData[2]));
            return true;
        }
        LoggingModule::LoggerManager::LogErrorMessage(gcModule, wOrigin,
                                                      "Unknown format ID ." + ToText(static_cast<int>(aFormat)));
        return false;
    }

    double VormModbusRtu::ConvertIEE32Format(std::uint64_t aValue)
    {
        const std::uint32_t wBits = static_cast<std::uint32_t>(aValue);
        sIEEFFloat wValue;
        std::memcpy(&wValue.mFloatValue, &wBits, sizeof wValue.mFloatValue);
        return static_cast<double>(wValue.mFloatValue);
    }

    double VormModbusRtu::ConvertIEE64Format(std::uint64_t aValue)
    {
        sIEEFDouble wValue;
        std::memcpy(&wValue.mDoubleValue, &aValue, sizeof wValue.mDoubleValue);
        return wValue.mDoubleValue;
    }
}
