// A Modbus RTU driver for the benchmark: accepts every request in constant time and answers on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "ExtensionModule/IFieldbusDriver.h"

namespace Bench
{
    class ConstantTimeDriver : public ExtensionModule::IFieldbusDriver
    {
    public:
        using ErrorType = ExtensionModule::eFieldbusErrorType;

        ConstantTimeDriver();
        ~ConstantTimeDriver() override;

        std::size_t LiveCount() const { return mLive.size(); }
        // Setup only (they walk every live request): the live read whose raw datum carries that channel
        // and identifier, and the live block read (a read without a value format) of that register run.
        ExtensionModule::ModbusContainer* FindRead(std::uint16_t aChannel, std::uint16_t aId) const;
        ExtensionModule::ModbusContainer* FindBlock(std::uint16_t aAddress, std::uint16_t aLength) const;

        // Answers a container as a polling line does: no error, the bytes, then its callback.
        static void Deliver(ExtensionModule::ModbusContainer* apContainer, const std::vector<std::uint8_t>& arBytes);

        // IFieldbusDriver
        const ErrorType Initialize(ExtensionModule::FieldbusSettings aSettings) override;
        const ErrorType ReturnToDefaultSettings() override;
        const ErrorType Activate() override;
        const std::string GetName() const override;
        const std::string GetVersion() const override;
        const bool GetStatisticRecord(StatisticListType& aList, int aIdentifier,
                                      ExtensionModule::eStatisticIdentifier aStatId) override;
        const ErrorType ResetStatisticRecord(int aIdentifier) override;
        const ErrorType GetLastError() const override;
        const ErrorType Request(ExtensionModule::IContainer* apRequest) override;
        const ErrorType ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback) override;
        const ErrorType ConnectErrorCallback(CallbackFunction aCallback) override;
        const eFunctionalMode GetDefaultFunctionalMode() const override;
        const eFunctionalMode GetFunctionalMode() const override;
        const ErrorType SetFunctionalMode(eFunctionalMode aMode) override;
        const ExtensionModule::FieldbusSettings GetCurrentSettings() override;
        void AutotestYou() override;
        const int GetActiveRequestNumber() override;
        void ProcessDirectAccess(ExtensionModule::eDirectOperation aOperation,
                                 CommunicationModule::InterprocessMessage& arIpcMessage, FieldbusCallbackType aCallback) override;
        bool ProcessCommand(ConfigurationModule::DictionnaryType& arParam, CommandCallbackType aCallback) override;
        void RenewRegistration(int aOldType, int aNewType) override;

    private:
        // Live reads by container, with the identifier each was given.
        std::unordered_map<ExtensionModule::ModbusContainer*, std::uint16_t> mLive;
        // Identifiers given back by removals, reused last-freed first: a removal followed by the same
        // addition leaves the access layer's tables exactly as they were, so every repetition costs the same.
        std::vector<std::uint16_t> mFreeIds;
        std::uint16_t mLastId = 0;
        std::vector<std::unique_ptr<ExtensionModule::ModbusContainer>> mTimeSync;
    };
} // namespace Bench
