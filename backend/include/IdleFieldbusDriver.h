// A do-nothing fieldbus driver to build on; not in tests/support, as the stand-in RTU driver and the host build without tests.
#pragma once

#include <string>

#include "ExtensionModule/FieldbusSettings.h"
#include "ExtensionModule/IFieldbusDriver.h"

namespace StandIn
{
    // Every operation answers as a driver with nothing to set up, count or report: success, no statistics,
    // asynchronous only, no error call-back. A driver overrides what it really does; what it is and what it
    // holds (GetName, GetVersion, Request, GetActiveRequestNumber) it always says itself.
    class IdleFieldbusDriver : public ExtensionModule::IFieldbusDriver
    {
    public:
        using ErrorType = ExtensionModule::eFieldbusErrorType;

        const ErrorType Initialize(ExtensionModule::FieldbusSettings) override { return ErrorType::NO_ERROR; }
        const ErrorType ReturnToDefaultSettings() override { return ErrorType::NO_ERROR; }
        const ErrorType Activate() override { return ErrorType::NO_ERROR; }
        const bool GetStatisticRecord(StatisticListType&, int, ExtensionModule::eStatisticIdentifier) override { return false; }
        const ErrorType ResetStatisticRecord(int) override { return ErrorType::NO_ERROR; }
        const ErrorType GetLastError() const override { return ErrorType::NO_ERROR; }
        const ErrorType ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction) override { return ErrorType::NO_ERROR; }
        const ErrorType ConnectErrorCallback(CallbackFunction) override { return ErrorType::NOT_SUPPORTED; }
        const eFunctionalMode GetDefaultFunctionalMode() const override { return ASYNCHRONOUS; }
        const eFunctionalMode GetFunctionalMode() const override { return ASYNCHRONOUS; }
        const ErrorType SetFunctionalMode(eFunctionalMode) override { return ErrorType::NOT_SUPPORTED; }
        const ExtensionModule::FieldbusSettings GetCurrentSettings() override
        {
            return ExtensionModule::FieldbusSettings(-1, GetName());
        }
        void AutotestYou() override {}
        void ProcessDirectAccess(ExtensionModule::eDirectOperation, CommunicationModule::InterprocessMessage&,
                                 FieldbusCallbackType) override
        {
        }
        bool ProcessCommand(ConfigurationModule::DictionnaryType&, CommandCallbackType) override { return false; }
        void RenewRegistration(int, int) override {}
    };
} // namespace StandIn
