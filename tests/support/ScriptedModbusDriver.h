// A scripted Modbus RTU driver for tests: assigns identifiers, records every call,
// refuses chosen calls and lets a test answer live requests from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "IdleFieldbusDriver.h"

namespace TestSupport
{
    class ScriptedModbusDriver : public StandIn::IdleFieldbusDriver
    {
    public:
        // One Request call, as the driver saw it at that moment.
        struct sCall
        {
            int mNumber; // 1-based call number
            ExtensionModule::IContainer* mpContainer;
            bool mIsModbus;
            ExtensionModule::eModbusContainerRequestType mType;
            ExtensionModule::ModbusContainer::RequestParameterMapType mParameters;
            std::uint64_t mId; // identifier assigned (reads) or withdrawn (removal)
            ErrorType mResult;
        };

        explicit ScriptedModbusDriver(std::string aName = "MODBUSRTU");
        ~ScriptedModbusDriver() override;

        // Scripting.
        void RefuseCall(int aCallNumber, ErrorType aError = ErrorType::BAD_PARAMETERS);
        void RefuseNextCall(ErrorType aError = ErrorType::BAD_PARAMETERS);
        void RefuseAll(bool aRefuse, ErrorType aError = ErrorType::BAD_PARAMETERS);
        // Called (without the driver lock) at the start of every Request, e.g. to block or to race.
        void SetRequestHook(std::function<void(int aCallNumber)> aHook);

        // Inspection.
        std::vector<sCall> Calls() const;
        int CallCount() const;
        std::vector<std::uint64_t> LiveIds() const;
        ExtensionModule::ModbusContainer* LiveContainer(std::uint64_t aId) const;
        std::map<std::uint64_t, ExtensionModule::ModbusContainer*> LiveRequests() const;
        bool IsLive(const ExtensionModule::IContainer* apContainer) const;
        int TimeSyncCount() const;

        // Answers a live request: error, bytes on success, then its callback. Return value:
        // false when the identifier is not live (nothing is called).
        bool Answer(std::uint64_t aId, ErrorType aError, const std::vector<std::uint8_t>& arBytes = {});
        // Answers a live request with the parameters' length worth of bytes produced by aFill(register index).
        bool AnswerWithRegisters(std::uint64_t aId, const std::function<std::uint16_t(std::uint16_t)>& arFill);

        // IFieldbusDriver (the rest does nothing)
        const std::string GetName() const override;
        const std::string GetVersion() const override;
        const ErrorType Request(ExtensionModule::IContainer* apRequest) override;
        const int GetActiveRequestNumber() override;

    private:
        std::uint64_t NextIdLocked();

        std::string mName;
        mutable std::mutex mMutex;
        std::condition_variable mAnswerDone;
        int mCallCount = 0;
        std::map<int, ErrorType> mRefusedCalls;
        bool mRefuseAll = false;
        ErrorType mRefuseAllError = ErrorType::BAD_PARAMETERS;
        std::function<void(int)> mRequestHook;
        std::vector<sCall> mCalls;
        std::map<std::uint64_t, ExtensionModule::ModbusContainer*> mLive;
        // Containers whose answer is being delivered, with the delivering thread.
        std::map<const ExtensionModule::IContainer*, std::thread::id> mInFlight;
        std::uint64_t mLastId = 0;
        std::vector<std::unique_ptr<ExtensionModule::ModbusContainer>> mTimeSync;
    };
} // namespace TestSupport
