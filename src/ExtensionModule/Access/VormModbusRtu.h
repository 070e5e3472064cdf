// The Modbus RTU access layer of one product: builds, files, sends, re-addresses and
// withdraws the product's request containers and decodes their answers.
//
// The class is spread over units by concern; the pure ones hold no state and take no lock:
//   RequestBuilding     record or group -> request type, parameter texts, raw-datum stamp (pure)
//   AnswerDecoding      answered container -> status and value; a group block -> a member's slice (pure)
//   RequestParameters   a container's parameters read back from their texts as numbers (pure)
//   NumberText          locale-independent decimal texts (pure)
//   VormModbusRtu.cpp        session: table, settings, driver calls, re-addressing, teardown
//   VormModbusRtuGroups.cpp  folding of register groups, the block read's schedule, removals
//   VormModbusRtuAnswers.cpp answer side: result callables, decoding and group delivery
//   AnswerRouting       the gate, and deletion deferred past a running call-back
// Locks, outermost first; a lock is never taken while an inner one is held, and none is held
// across a call into a receiver:
//   mContainerMapMutex  (table lock) taken by the session and the folding for the length of an
//                       operation, also across the driver's Request, but never while waiting: a
//                       withdrawal first stops the container's call-backs and lets one that runs on
//                       another thread finish with the lock let go (WithdrawFiled), so the driver,
//                       which waits for an answer in flight before it accepts, never waits for a
//                       receiver that may call in;
//   mGroupAnswerMutex   (answer mutex) around changes of the group tables, and by the answer side
//                       to read them; never held across a call out;
//   AnswerRouting's mutex, for a few lines.
// The answer side never takes the table lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/Access/AnswerRouting.h"
#include "ExtensionModule/Access/PelRequests.h"
#include "ExtensionModule/Access/PelServices.h"
#include "ExtensionModule/Common/ModbusContainer.h"
#include "ExtensionModule/IContainer.h"
#include "ExtensionModule/IFieldbusDriver.h"

namespace ExtensionModule
{
    class VormModbusRtuInspector; // test access to the bookkeeping

    class VormModbusRtu
    {
    public:
        // The product's receiver of decoded values.
        using tUpdateVirtualProduct = std::function<void(CoreModule::RawData&)>;

        VormModbusRtu(std::string aProductType, tUpdateVirtualProduct aServiceFunction, tUpdateVirtualProduct aSettingFunction);
        ~VormModbusRtu();
        VormModbusRtu(const VormModbusRtu&) = delete;
        VormModbusRtu& operator=(const VormModbusRtu&) = delete;

        void ProcessResponse(IContainer* apContainer, const CoreModule::eSystemDataType aType);
        bool Initialize(std::weak_ptr<IFieldbusDriver> apDriver, const ConfigurationModule::DictionnaryType& arCommSettings);
        void InitializeGroupData(ConfigurationModule::GroupsConfigMap& wrGroup);
        bool Update(const ConfigurationModule::DictionnaryType& arCommSettings);
        bool AddRequest(std::uint16_t aChannelId, std::uint16_t aServiceId, ConfigurationModule::sServiceConfigType aSettings);
        bool AddRequest(std::uint16_t aChannelId, std::uint16_t aSettingId, ConfigurationModule::sSettingConfigType aSettings);
        bool AddTimeSynchroRequest();
        bool RemoveRequest(int aChannelId, std::uint16_t aServiceId);
        bool RemoveTimeSynchroRequest();

    private:
        friend class VormModbusRtuInspector;

        using ContainerByRequestIdMapType = std::map<std::uint64_t, ModbusContainer*>;

        // What became of a withdrawal: the driver accepted it (the entry is unfiled), refused it (the
        // entry is as it was), or the entry went meanwhile, while an answer of it on another thread
        // was let finish.
        enum class eWithdrawal
        {
            ACCEPTED,
            REFUSED,
            GONE
        };

        bool AddFieldbusRequest(ModbusContainer* apContainer);
        // Called and returns with arLock (the table lock) held; lets it go only to wait for an answer
        // of the container in flight on another thread. On acceptance a container not deleted keeps
        // its call-backs stopped until the caller resumes them (sent again, or made a member).
        eWithdrawal RemoveFieldbusRequest(std::unique_lock<std::mutex>& arLock, std::uint16_t aRequestId, bool aDelete,
                                          eModbusContainerRequestType* apFormerType = nullptr);
        bool GetContainerId(int aChannelId, std::uint16_t aServiceId, std::uint16_t& arRequestId);
        bool SendRequest(ModbusContainer* apContainer);

        bool AddSingleOrGroupedRequest(ModbusContainer* apContainer);
        bool RemoveSingleOrGroupedRequest(int aChannelId, std::uint16_t aServiceId);
        // arRouting: the answering callable's own, which outlives this access layer when a receiver lets it go.
        void ProcessGroupedResponse(IContainer* apContainer, const std::shared_ptr<AnswerRouting>& arRouting);

        // ProcessResponse past its type test: the result callables hand over a ModbusContainer.
        void DeliverResponse(ModbusContainer& arContainer, CoreModule::eSystemDataType aType);
        std::string StoredAddress();
        ModbusContainer::ResultProcessingCallback MakeResultCallback(CoreModule::eSystemDataType aType);
        ModbusContainer::ResultProcessingCallback MakeGroupResultCallback();
        void FoldSingleRequests(std::unique_lock<std::mutex>& arLock, std::uint16_t aGroupId);
        bool DissolveGroup(std::unique_lock<std::mutex>& arLock, std::uint16_t aGroupId, bool aLogWithdrawal);
        void UnlinkMember(ModbusContainer* apMember);
        bool AddGroupedSingleRequest(ModbusContainer* apContainer, std::uint16_t aGroupId, const char* apOperation);
        void FileRequest(ModbusContainer* apContainer);
        void UnfileRequest(ContainerByRequestIdMapType::iterator aIt);
        bool SendGroupRequest(std::uint16_t aGroupId, const char* apOperation);
        void RescheduleGroupRequest(std::unique_lock<std::mutex>& arLock, std::uint16_t aGroupId, ModbusContainer* apJoining,
                                    const char* apOperation);

        ConfigurationModule::DictionnaryType mFieldbusSettings;
        ContainerByRequestIdMapType mContainerMap;
        // The identifiers (ascending) filed in mContainerMap under each channel and identifier stamped
        // into their raw data: GetContainerId looks them up here instead of walking the table.
        std::map<std::uint32_t, std::set<std::uint64_t>> mRequestsByStamp;
        std::mutex mContainerMapMutex;
        std::weak_ptr<IFieldbusDriver> mpFieldbusDriver;
        std::string mProductType;
        tUpdateVirtualProduct mUpdateSystemDatas;
        tUpdateVirtualProduct mUpdateSettings;
        bool mGroupRequestActive;
        ConfigurationModule::GroupsConfigMap mGroupData;
        PelRequests mRequestCache;
        PelServices mServiceList;
        std::mutex mGroupAnswerMutex;
        // Shared with every result callable: the gate, and the containers being called back.
        std::shared_ptr<AnswerRouting> mpAnswerRouting;
    };
} // namespace ExtensionModule
