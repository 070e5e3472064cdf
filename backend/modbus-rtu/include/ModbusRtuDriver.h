// The stand-in Modbus RTU driver "MODBUSRTU": one serial line, one polling thread, on libmodbus.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "ExtensionModule/IFieldbusDriver.h"

struct _modbus;

namespace StandIn
{
    // How the line is opened and polled; the host fills it from its configuration.
    struct sSerialLineSettings
    {
        std::string mDevice;
        int mBaudRate = 19200;
        char mParity = 'E'; // 'N', 'E' or 'O'
        int mDataBits = 8;
        int mStopBits = 1;
        int mResponseTimeoutMs = 500;
        int mByteTimeoutMs = 500;
        // Shortest time between the starts of two polling cycles.
        int mCyclePeriodMs = 1000;
        // Cycle time of a long-time read that names none.
        int mDefaultLongTimeSecs = 600;
        // Broadcast time write: first of six registers (year, month, day, hour, minute, second, UTC).
        std::uint16_t mTimeSyncRegister = 0xFF00;
        int mTimeSyncPeriodSecs = 3600;
    };

    // What one polling cycle did.
    struct sCycleReport
    {
        std::uint64_t mCycle = 0;        // 1 for the first cycle
        std::uint32_t mTransactions = 0; // reads sent
        std::uint32_t mAnswered = 0;
        std::uint32_t mTimeouts = 0;
        std::uint32_t mErrors = 0;       // exception replies, broken frames, line errors
        std::uint32_t mBroadcasts = 0;
        // Time the frames of this cycle take on a real line at the configured baud rate.
        std::uint64_t mModelledBusTimeUs = 0;
    };

    // Totals since the line was opened.
    struct sLineStatistics
    {
        std::uint64_t mCycles = 0;
        std::uint64_t mTransactions = 0;
        std::uint64_t mAnswered = 0;
        std::uint64_t mTimeouts = 0;
        std::uint64_t mErrors = 0;
        std::uint64_t mBroadcasts = 0;
        std::uint64_t mModelledBusTimeUs = 0;
    };

    // Wire time of Modbus RTU frames: 11 bits a character; 3.5 characters of silence around
    // each frame, fixed at 1750 us above 19200 baud.
    struct WireTime
    {
        static std::uint64_t CharactersUs(int aBaudRate, std::uint64_t aCharacters);
        static std::uint64_t SilenceUs(int aBaudRate);
        // A read of aRegisters holding registers: 8-byte request, (5 + 2 x aRegisters)-byte reply.
        static std::uint64_t ReadTransactionUs(int aBaudRate, std::uint16_t aRegisters);
        // A request answered by nobody: the request frame, then the whole response timeout.
        static std::uint64_t UnansweredReadUs(int aBaudRate, int aResponseTimeoutMs);
        // A broadcast write of aRegisters registers: one (9 + 2 x aRegisters)-byte frame, no reply.
        static std::uint64_t BroadcastWriteUs(int aBaudRate, std::uint16_t aRegisters);
    };

    class ModbusRtuDriver : public ExtensionModule::IFieldbusDriver
    {
    public:
        using ErrorType = ExtensionModule::eFieldbusErrorType;
        using CycleObserver = std::function<void(const sCycleReport&)>;
        // Supplies the broadcast time as seconds since the epoch (tests pin it).
        using Clock = std::function<std::int64_t()>;

        explicit ModbusRtuDriver(sSerialLineSettings aSettings);
        ~ModbusRtuDriver() override;
        ModbusRtuDriver(const ModbusRtuDriver&) = delete;
        ModbusRtuDriver& operator=(const ModbusRtuDriver&) = delete;

        // Opens the serial line. Return value: true when open; otherwise false with a one-line
        // reason in arError (device path and system error).
        bool Open(std::string& arError);
        // Stops the polling thread after its current transaction; requests stay live. A cycle
        // cut short so is not counted and not reported to the observer; its transactions are.
        void Stop();
        // Polling ends by itself once aCycles cycles have completed since the line was opened,
        // before another cycle starts; 0 for no limit.
        void SetCycleLimit(std::uint64_t aCycles);
        // Called on the polling thread after every cycle, without any lock of the driver.
        void SetCycleObserver(CycleObserver aObserver);
        void SetClock(Clock aClock);
        sLineStatistics GetLineStatistics() const;
        std::uint64_t CompletedCycles() const;
        // Return value: true when at least aCycles cycles completed within aTimeout.
        bool WaitForCycles(std::uint64_t aCycles, std::chrono::milliseconds aTimeout);
        const sSerialLineSettings& GetLineSettings() const { return mSettings; }

        // IFieldbusDriver
        // Initialize opens the line when it is not open: NO_ERROR, or CONNECTION_NOT_OPEN.
        const ErrorType Initialize(ExtensionModule::FieldbusSettings aSettings) override;
        const ErrorType ReturnToDefaultSettings() override;
        // Starts the polling thread: NO_ERROR, or CONNECTION_NOT_OPEN when the line is closed.
        const ErrorType Activate() override;
        const std::string GetName() const override;
        const std::string GetVersion() const override;
        const bool GetStatisticRecord(StatisticListType& aList, int aIdentifier, ExtensionModule::eStatisticIdentifier aStatId) override;
        const ErrorType ResetStatisticRecord(int aIdentifier) override;
        const ErrorType GetLastError() const override;
        // Return value: NO_ERROR when accepted. Reads get an identifier (1..65535, unique among
        // live requests) before the call returns and are answered later on the polling thread.
        // An accepted MODBUS_REQ_REMOVE guarantees no further call-back of that container; it
        // waits for an answer being delivered on another thread. BAD_PARAMETERS: unknown
        // container to remove, missing or out-of-range parameters. NOT_SUPPORTED: not a Modbus
        // container, or a request type this driver does not execute.
        const ErrorType Request(ExtensionModule::IContainer* apRequest) override;
        const ErrorType ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback) override;
        const ErrorType ConnectErrorCallback(CallbackFunction aCallback) override;
        const eFunctionalMode GetDefaultFunctionalMode() const override;
        const eFunctionalMode GetFunctionalMode() const override;
        const ErrorType SetFunctionalMode(eFunctionalMode aMode) override;
        const ExtensionModule::FieldbusSettings GetCurrentSettings() override;
        void AutotestYou() override;
        const int GetActiveRequestNumber() override;
        void ProcessDirectAccess(ExtensionModule::eDirectOperation aOperation, CommunicationModule::InterprocessMessage& arIpcMessage,
                                 FieldbusCallbackType aCallback) override;
        bool ProcessCommand(ConfigurationModule::DictionnaryType& arParam, CommandCallbackType aCallback) override;
        void RenewRegistration(int aOldType, int aNewType) override;

    private:
        using Clock_t = std::chrono::steady_clock;

        // A live read, with its parameters parsed when it was accepted: the polling thread
        // never reads the container's parameters while the access layer may change them.
        struct sLiveRead
        {
            ExtensionModule::ModbusContainer* mpContainer;
            std::uint64_t mTicket; // tells a re-sent container from its earlier life
            bool mLongTime;
            int mSlave;
            std::uint16_t mAddress;
            std::uint16_t mLength;
            long mPriority;
            std::chrono::seconds mCycleTime;
            Clock_t::time_point mAcceptedAt;
            bool mEverRun;
            Clock_t::time_point mLastRun;
        };

        struct sDueRead
        {
            std::uint64_t mId;
            std::uint64_t mTicket;
            int mSlave;
            std::uint16_t mAddress;
            std::uint16_t mLength;
        };

        ErrorType AcceptReadLocked(ExtensionModule::ModbusContainer& arContainer);
        ErrorType RemoveRead(std::unique_lock<std::mutex>& arLock, ExtensionModule::ModbusContainer* apContainer);
        std::uint64_t NextIdLocked();
        void PollingLoop();
        // Return value: false when a stop cut the cycle short.
        bool RunCycle(sCycleReport& arReport);
        void ExecuteRead(const sDueRead& arRead, sCycleReport& arReport);
        void ExecuteTimeSync(sCycleReport& arReport);
        void CloseLine();

        const sSerialLineSettings mSettings;
        _modbus* mpContext = nullptr; // used by the polling thread only, once it runs

        mutable std::mutex mMutex;
        std::condition_variable mChanged;
        std::map<std::uint64_t, sLiveRead> mLive;
        std::uint64_t mLastId = 0;
        std::uint64_t mNextTicket = 1;
        // Container whose answer is being delivered, and the delivering thread.
        const ExtensionModule::IContainer* mpInFlight = nullptr;
        std::thread::id mInFlightThread;
        // Broadcast containers handed over by the products; the driver owns them.
        std::vector<std::unique_ptr<ExtensionModule::ModbusContainer>> mTimeSync;
        bool mTimeSyncDue = false;
        Clock_t::time_point mLastTimeSync;
        CycleObserver mCycleObserver;
        Clock mClock;
        sLineStatistics mStatistics;
        ErrorType mLastError = ErrorType::NO_ERROR;
        int mFieldbusId = -1;
        AsyncRequestCallbackFunction mAsyncCallback;

        std::thread mPollingThread;
        bool mPolling = false; // the polling thread runs; guarded by mMutex
        bool mStopRequested = false;
        std::uint64_t mCycleLimit = 0;
    };
}
