// The stand-in Modbus RTU driver "MODBUSRTU": one serial line, one polling thread, on libmodbus.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "IdleFieldbusDriver.h"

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
        // Longest wait for the first byte of a reply, and between two bytes of one reply.
        int mResponseTimeoutMs = 500;
        int mByteTimeoutMs = 500;
        // A lost line is reopened after this long, doubling on each failed attempt up to the maximum.
        int mReopenFirstMs = 100;
        int mReopenMaxMs = 5000;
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
        std::uint32_t mErrors = 0; // exception replies, broken frames, reads on a lost line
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
        std::uint64_t mLineLosses = 0;     // times the line dropped (hang-up, unplugged adapter)
        std::uint64_t mReopenAttempts = 0; // attempts to open it again, successful ones included
        std::uint64_t mDiscards = 0;       // times bytes nobody asked for were waited out and dropped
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

    class ModbusRtuDriver : public IdleFieldbusDriver
    {
    public:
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
        // Stops the polling thread at once, also in the middle of a transaction or of a wait for
        // the line; requests stay live. A read whose transaction is cut gets no answer. A cycle cut
        // short so is not counted and not reported to the observer; its transactions are.
        void Stop();
        // Polling ends by itself once aCycles cycles have completed since the line was opened,
        // before another cycle starts; 0 for no limit.
        void SetCycleLimit(std::uint64_t aCycles);
        // Called on the polling thread after every cycle, without any lock of the driver.
        void SetCycleObserver(CycleObserver aObserver);
        void SetClock(Clock aClock);
        sLineStatistics GetLineStatistics() const;
        std::uint64_t CompletedCycles() const;
        // Return value: true when at least aCycles cycles completed, and the observer returned
        // from each, within aTimeout.
        bool WaitForCycles(std::uint64_t aCycles, std::chrono::milliseconds aTimeout);
        const sSerialLineSettings& GetLineSettings() const { return mSettings; }

        // IFieldbusDriver (the operations not declared here do nothing)
        // Initialize opens the line when it is not open: NO_ERROR, or CONNECTION_NOT_OPEN.
        const ErrorType Initialize(ExtensionModule::FieldbusSettings aSettings) override;
        const ErrorType ReturnToDefaultSettings() override;
        // Starts the polling thread: NO_ERROR, or CONNECTION_NOT_OPEN when the line was never
        // opened (a line lost since is reopened by the polling thread).
        const ErrorType Activate() override;
        const std::string GetName() const override;
        const std::string GetVersion() const override;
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
        const ErrorType SetFunctionalMode(eFunctionalMode aMode) override;
        const ExtensionModule::FieldbusSettings GetCurrentSettings() override;
        const int GetActiveRequestNumber() override;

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
            // A long-time read is done for its cycle time only once it was answered.
            bool mEverAnswered;
            Clock_t::time_point mLastAnswered; // when the cycle that got the answer was planned
        };

        struct sDueRead
        {
            std::uint64_t mId;
            std::uint64_t mTicket;
            int mSlave;
            std::uint16_t mAddress;
            std::uint16_t mLength;
            Clock_t::time_point mPlannedAt;
        };

        // How a transaction, or a wait on the line, ended.
        enum class eOutcome
        {
            DONE,      // a wait: the line is quiet; a transaction: the data reply
            EXCEPTION, // an exception reply
            TIMEOUT,   // no byte within the response timeout
            BROKEN,    // a reply cut short, malformed, with a wrong checksum, or followed by more bytes
            FAILED,    // the request could not be written; the line still looks usable
            LOST,      // the line is gone: hang-up, read or write error
            STOPPED    // Stop came first
        };

        ErrorType AcceptReadLocked(ExtensionModule::ModbusContainer& arContainer);
        ErrorType RemoveRead(std::unique_lock<std::mutex>& arLock, ExtensionModule::ModbusContainer* apContainer);
        std::uint64_t NextIdLocked();
        void PollingLoop();
        // Return value: false when a stop cut the cycle short.
        bool RunCycle(sCycleReport& arReport);
        // Return value: false when a stop cut the transaction short (the read gets no answer).
        bool ExecuteRead(const sDueRead& arRead, sCycleReport& arReport);
        // Return value: false when a stop came.
        bool ExecuteTimeSync(sCycleReport& arReport);
        void CloseLine();

        // Line handling, on the polling thread only.
        // Waits out a late or stray reply, then flushes the input: see the source for the rule.
        eOutcome PrepareToSend();
        eOutcome WaitForQuietLine(Clock_t::time_point aSince, std::chrono::microseconds aQuiet);
        eOutcome Transact(const sDueRead& arRead, std::vector<std::uint8_t>& arData, bool& arSent);
        eOutcome ReceiveReply(const sDueRead& arRead, std::vector<std::uint8_t>& arData);
        // Return value: DONE when bytes can be read before aDeadline, TIMEOUT, LOST or STOPPED.
        eOutcome WaitForBytes(Clock_t::time_point aDeadline);
        // Appends what is pending, at most aMax bytes in all. Return value: false when the line is gone.
        bool ReadPending(std::vector<std::uint8_t>& arBuffer, std::size_t aMax);
        std::chrono::microseconds FrameGap() const;
        std::chrono::microseconds RecoveryQuiet() const;
        void NoteFailure();
        // Return value: true when a failed write (errno aErrno) means the line is gone.
        static bool IsLineGone(int aErrno);
        void LineLost(const std::string& arReason);
        void TryReopen();
        // Return value: false when a stop came before aDuration passed.
        bool PauseFor(std::chrono::microseconds aDuration);

        const sSerialLineSettings mSettings;
        _modbus* mpContext = nullptr; // used by the polling thread only, once it runs
        // The state of the line, used by the polling thread only, once it runs.
        bool mNeedQuiet = true;          // a failure (or the opening) may have left bytes in flight
        Clock_t::time_point mQuietSince; // when that happened
        std::chrono::microseconds mQuietFor{0};
        std::string mLossReason; // why the last line operation found the line gone
        bool mLineDown = false;  // lost after it was opened; reopened with a back-off
        std::chrono::milliseconds mReopenDelay{0};
        Clock_t::time_point mNextReopen;
        std::uint64_t mAttemptsSinceLoss = 0;
        // Written by Stop to wake the polling thread out of a wait on the line.
        int mWakeFd[2] = {-1, -1};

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
        std::uint64_t mReportedCycles = 0; // cycles whose observer call has returned
        ErrorType mLastError = ErrorType::NO_ERROR;
        int mFieldbusId = -1;
        AsyncRequestCallbackFunction mAsyncCallback;

        std::thread mPollingThread;
        bool mPolling = false; // the polling thread runs; guarded by mMutex
        bool mStopRequested = false;
        std::uint64_t mCycleLimit = 0;
    };
} // namespace StandIn
