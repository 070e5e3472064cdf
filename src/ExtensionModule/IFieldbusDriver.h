// The interface of every fieldbus driver. The order of the operations is the
// order of the virtual table the backend is built against: do not reorder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "CommunicationModule/InterprocessMessage.h"
#include "ConfigurationModule/ConfigurationTypes.h"
#include "ExtensionModule/ExtensionModuleToolbox.h"
#include "ExtensionModule/FieldbusSettings.h"
#include "ExtensionModule/IContainer.h"
#include "ExtensionModule/IStatisticRecord.h"

namespace ExtensionModule
{
    class IFieldbusDriver
    {
    public:
        typedef enum eFunctionalMode
        {
            SYNCHRONOUS = 0,
            ASYNCHRONOUS = 1
        } eFunctionalMode;
        // Fixed numbers: the backend is built against them.
        static_assert(SYNCHRONOUS == 0 && ASYNCHRONOUS == 1);

        using CallbackFunction = std::function<void(void*)>;
        // Hands a container back to the backend: true with a new result, false when its request ended.
        using AsyncRequestCallbackFunction = std::function<void(IContainer*, bool)>;
        using FieldbusCallbackType = std::function<void(std::map<std::string, std::string>&)>;
        using StatisticListType = std::map<int, std::map<eStatisticIdentifier, std::uint32_t>>;
        using CommandCallbackType = std::function<void(bool, std::string)>;

        virtual ~IFieldbusDriver() {}

        virtual const eFieldbusErrorType Initialize(FieldbusSettings aSettings) = 0;
        virtual const eFieldbusErrorType ReturnToDefaultSettings() = 0;
        virtual const eFieldbusErrorType Activate() = 0;
        virtual const std::string GetName() const = 0;
        virtual const std::string GetVersion() const = 0;
        virtual const bool GetStatisticRecord(StatisticListType& aList, int aIdentifier, eStatisticIdentifier aStatId) = 0;
        virtual const eFieldbusErrorType ResetStatisticRecord(int aIdentifier) = 0;
        virtual const eFieldbusErrorType GetLastError() const = 0;
        // Return value: NO_ERROR when the driver accepted the container; any other code refuses it
        // and the container stays wholly the caller's.
        virtual const eFieldbusErrorType Request(IContainer* apRequest) = 0;
        virtual const eFieldbusErrorType ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback) = 0;
        virtual const eFieldbusErrorType ConnectErrorCallback(CallbackFunction aCallback) = 0;
        virtual const eFunctionalMode GetDefaultFunctionalMode() const = 0;
        virtual const eFunctionalMode GetFunctionalMode() const = 0;
        virtual const eFieldbusErrorType SetFunctionalMode(eFunctionalMode aMode) = 0;
        virtual const FieldbusSettings GetCurrentSettings() = 0;
        virtual void AutotestYou() = 0;
        virtual const int GetActiveRequestNumber() = 0;
        virtual void ProcessDirectAccess(eDirectOperation aOperation, CommunicationModule::InterprocessMessage& arIpcMessage,
                                         FieldbusCallbackType aCallback) = 0;
        virtual bool ProcessCommand(ConfigurationModule::DictionnaryType& arParam, CommandCallbackType aCallback) = 0;
        // Moves a registration from one local input kind to another (kinds as numbers).
        virtual void RenewRegistration(int aOldType, int aNewType) = 0;
    };
} // namespace ExtensionModule
