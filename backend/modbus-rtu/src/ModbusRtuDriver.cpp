// The stand-in Modbus RTU driver on libmodbus: request table, polling thread, broadcast time write.
#include "ModbusRtuDriver.h"

#include <modbus/modbus.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "DriverAnswer.h"
#include "LoggingModule/LoggerManager.h"
#include "RtuFrame.h"
#include "StandInObjects.h"

namespace StandIn
{
    using namespace ExtensionModule;
    using LoggingModule::LoggerManager;

    namespace
    {
        const char* const gscName = "MODBUSRTU";
        const char* const gscOrigin = "StandIn::ModbusRtuDriver::";
        constexpr int gscMaxSlave = 247;
        // A read accepted while polling runs waits this long before its first transaction, so
        // that the caller of Request has filed it before the first answer comes.
        constexpr std::chrono::milliseconds gscSettlingTime(2);
        // Added to the 3.5 characters of silence that end a frame: a pty or a USB adapter hands
        // bytes over with some delay, and a byte that follows so closely belongs to the same burst.
        constexpr std::chrono::microseconds gscGapMargin(2000);
        // Longest RTU frame.
        constexpr std::size_t gscMaxFrame = 256;

        std::string Origin(const char* apOperation)
        {
            return std::string(gscOrigin) + apOperation;
        }

        // A decimal text made only of digits, at most aMax. Return value: true when it is one.
        bool ParseDecimal(const std::string& arText, unsigned long long aMax, unsigned long long& arValue)
        {
            if (arText.empty() || arText.size() > 20)
            {
                return false;
            }
            unsigned long long wValue = 0;
            for (char wChar : arText)
            {
                if (wChar < '0' || wChar > '9')
                {
                    return false;
                }
                const unsigned wDigit = static_cast<unsigned>(wChar - '0');
                if (wValue > (aMax - wDigit) / 10)
                {
                    return false;
                }
                wValue = wValue * 10 + wDigit;
            }
            arValue = wValue;
            return true;
        }

        // A signed decimal text; used for priorities, which may be written with a sign.
        bool ParseSigned(const std::string& arText, long& arValue)
        {
            if (arText.empty())
            {
                return false;
            }
            const bool wNegative = arText[0] == '-';
            const std::string wDigits = (arText[0] == '-' || arText[0] == '+') ? arText.substr(1) : arText;
            unsigned long long wValue = 0;
            if (!ParseDecimal(wDigits, static_cast<unsigned long long>(std::numeric_limits<long>::max()), wValue))
            {
                return false;
            }
            arValue = wNegative ? -static_cast<long>(wValue) : static_cast<long>(wValue);
            return true;
        }

        std::int64_t SystemSeconds()
        {
            return static_cast<std::int64_t>(std::time(nullptr));
        }
    } // namespace

    std::uint64_t WireTime::CharactersUs(int aBaudRate, std::uint64_t aCharacters)
    {
        if (aBaudRate <= 0)
        {
            return 0;
        }
        // Rounded up: a character is on the wire until its last bit is.
        return (aCharacters * 11ULL * 1000000ULL + static_cast<std::uint64_t>(aBaudRate) - 1) /
               static_cast<std::uint64_t>(aBaudRate);
    }

    std::uint64_t WireTime::SilenceUs(int aBaudRate)
    {
        if (aBaudRate > 19200)
        {
            return 1750;
        }
        if (aBaudRate <= 0)
        {
            return 0;
        }
        // 3.5 characters of 11 bits: 38.5 bit times.
        return (385ULL * 1000000ULL / 10ULL + static_cast<std::uint64_t>(aBaudRate) - 1) / static_cast<std::uint64_t>(aBaudRate);
    }

    std::uint64_t WireTime::ReadTransactionUs(int aBaudRate, std::uint16_t aRegisters)
    {
        return CharactersUs(aBaudRate, 8) + SilenceUs(aBaudRate) + CharactersUs(aBaudRate, 5ULL + 2ULL * aRegisters) +
               SilenceUs(aBaudRate);
    }

    std::uint64_t WireTime::UnansweredReadUs(int aBaudRate, int aResponseTimeoutMs)
    {
        return CharactersUs(aBaudRate, 8) + static_cast<std::uint64_t>(std::max(aResponseTimeoutMs, 0)) * 1000ULL;
    }

    std::uint64_t WireTime::BroadcastWriteUs(int aBaudRate, std::uint16_t aRegisters)
    {
        return CharactersUs(aBaudRate, 9ULL + 2ULL * aRegisters) + SilenceUs(aBaudRate);
    }

    ModbusRtuDriver::ModbusRtuDriver(sSerialLineSettings aSettings) : mSettings(std::move(aSettings)), mClock(SystemSeconds)
    {
        if (pipe2(mWakeFd, O_NONBLOCK | O_CLOEXEC) != 0)
        {
            // Still a working driver: a stop then waits for the transaction in progress.
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("ModbusRtuDriver"),
                                          std::string("No wake-up pipe, a stop waits for the current transaction: ") +
                                              std::strerror(errno));
            mWakeFd[0] = mWakeFd[1] = -1;
        }
    }

    ModbusRtuDriver::~ModbusRtuDriver()
    {
        Stop();
        CloseLine();
        for (int wFd : mWakeFd)
        {
            if (wFd >= 0)
            {
                close(wFd);
            }
        }
    }

    bool ModbusRtuDriver::Open(std::string& arError)
    {
        if (mpContext != nullptr)
        {
            return true;
        }
        const char wParity = mSettings.mParity;
        if (mSettings.mDevice.empty())
        {
            arError = "no serial device given";
            return false;
        }
        modbus_t* wpContext =
            modbus_new_rtu(mSettings.mDevice.c_str(), mSettings.mBaudRate, wParity, mSettings.mDataBits, mSettings.mStopBits);
        if (wpContext == nullptr)
        {
            arError = "invalid serial settings for " + mSettings.mDevice + ": " + std::strerror(errno);
            return false;
        }
        // No RS485 mode and no RTS handling: a pty refuses the first, and the second sleeps per byte.
        if (modbus_connect(wpContext) != 0)
        {
            arError = "cannot open serial device " + mSettings.mDevice + ": " + modbus_strerror(errno);
            modbus_free(wpContext);
            return false;
        }
        // libmodbus only writes the requests; the driver reads the replies itself, so that a stop
        // can cut a wait short and stray bytes are seen. Its recovery stays off: on a failed write
        // it would close, sleep a response timeout and retry forever, out of a stop's reach.
        modbus_set_error_recovery(wpContext, MODBUS_ERROR_RECOVERY_NONE);
        mpContext = wpContext;
        // Whatever the line held before is no reply to us.
        mNeedQuiet = true;
        mQuietSince = Clock_t::now();
        mQuietFor = FrameGap();
        return true;
    }

    void ModbusRtuDriver::CloseLine()
    {
        if (mpContext != nullptr)
        {
            modbus_close(mpContext);
            modbus_free(mpContext);
            mpContext = nullptr;
        }
    }

    void ModbusRtuDriver::Stop()
    {
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mStopRequested = true;
        }
        mChanged.notify_all();
        if (mWakeFd[1] >= 0)
        {
            const char wByte = 0;
            (void)!write(mWakeFd[1], &wByte, 1);
        }
        if (mPollingThread.joinable())
        {
            mPollingThread.join();
        }
        char wDrain[16];
        while (mWakeFd[0] >= 0 && read(mWakeFd[0], wDrain, sizeof(wDrain)) > 0)
        {
        }
        std::lock_guard<std::mutex> wLock(mMutex);
        mStopRequested = false;
        mPolling = false;
    }

    void ModbusRtuDriver::SetCycleObserver(CycleObserver aObserver)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mCycleObserver = std::move(aObserver);
    }

    void ModbusRtuDriver::SetCycleLimit(std::uint64_t aCycles)
    {
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mCycleLimit = aCycles;
        }
        mChanged.notify_all();
    }

    void ModbusRtuDriver::SetClock(Clock aClock)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mClock = aClock ? std::move(aClock) : Clock(SystemSeconds);
    }

    sLineStatistics ModbusRtuDriver::GetLineStatistics() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mStatistics;
    }

    std::uint64_t ModbusRtuDriver::CompletedCycles() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mStatistics.mCycles;
    }

    bool ModbusRtuDriver::WaitForCycles(std::uint64_t aCycles, std::chrono::milliseconds aTimeout)
    {
        std::unique_lock<std::mutex> wLock(mMutex);
        return mChanged.wait_for(wLock, aTimeout, [&] { return mReportedCycles >= aCycles; });
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::Initialize(FieldbusSettings aSettings)
    {
        std::string wError;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mFieldbusId = StandIn::IdOf(aSettings);
        }
        if (mPollingThread.joinable() || Open(wError))
        {
            return ErrorType::NO_ERROR;
        }
        LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Initialize"), wError);
        std::lock_guard<std::mutex> wLock(mMutex);
        mLastError = ErrorType::CONNECTION_NOT_OPEN;
        return mLastError;
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ReturnToDefaultSettings()
    {
        return Initialize(FieldbusSettings(-1, gscName));
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::Activate()
    {
        if (mPollingThread.joinable())
        {
            return ErrorType::NO_ERROR;
        }
        if (mpContext == nullptr && !mLineDown)
        {
            return ErrorType::CONNECTION_NOT_OPEN;
        }
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mPolling = true;
        }
        mPollingThread = std::thread([this] { PollingLoop(); });
        return ErrorType::NO_ERROR;
    }

    const std::string ModbusRtuDriver::GetName() const
    {
        return gscName;
    }
    const std::string ModbusRtuDriver::GetVersion() const
    {
        return "1.0";
    }
    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ResetStatisticRecord(int)
    {
        return ErrorType::NOT_SUPPORTED;
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::GetLastError() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mLastError;
    }

    std::uint64_t ModbusRtuDriver::NextIdLocked()
    {
        // Unique among live requests, never 0, within 16 bits: the access layer files by the low 16 bits.
        do
        {
            mLastId = mLastId % 0xFFFF + 1;
        } while (mLive.count(mLastId) > 0);
        return mLastId;
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::Request(IContainer* apRequest)
    {
        auto* wpContainer = dynamic_cast<ModbusContainer*>(apRequest);
        if (wpContainer == nullptr)
        {
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"),
                                          "Not a Modbus request container.");
            return ErrorType::NOT_SUPPORTED;
        }
        std::unique_lock<std::mutex> wLock(mMutex);
        switch (wpContainer->GetContainerRequestType())
        {
        case MODBUS_REQ_DATA_CYCLIC_READ:
        case MODBUS_REQ_DATA_LONG_TIME_READ:
            return AcceptReadLocked(*wpContainer);
        case MODBUS_REQ_REMOVE:
            return RemoveRead(wLock, wpContainer);
        case MODBUS_REQ_BROADCAST_TIME_SYNC:
            // The driver keeps the broadcast container; the access layer keeps no pointer to it.
            mTimeSync.emplace_back(wpContainer);
            mTimeSyncDue = true;
            return ErrorType::NO_ERROR;
        case MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC:
            // Accepted also when nothing is active: the product withdraws on destruction whether
            // or not it ever sent one. One withdrawal ends one synchronisation.
            if (!mTimeSync.empty())
            {
                mTimeSync.pop_back();
            }
            return ErrorType::NO_ERROR;
        default:
            wLock.unlock();
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"),
                                          "Unsupported request type " + std::to_string(wpContainer->GetContainerRequestType()) +
                                              ".");
            return ErrorType::NOT_SUPPORTED;
        }
    }

    ModbusRtuDriver::ErrorType ModbusRtuDriver::AcceptReadLocked(ModbusContainer& arContainer)
    {
        for (const auto& wEntry : mLive)
        {
            if (wEntry.second.mpContainer == &arContainer)
            {
                LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"),
                                              "Request is already active.");
                return ErrorType::BAD_PARAMETERS;
            }
        }
        std::string wProblem;
        std::string wText;
        unsigned long long wValue = 0;
        sLiveRead wRead{&arContainer,
                        0,
                        arContainer.GetContainerRequestType() == MODBUS_REQ_DATA_LONG_TIME_READ,
                        0,
                        0,
                        1,
                        std::numeric_limits<long>::max(),
                        std::chrono::seconds(mSettings.mDefaultLongTimeSecs),
                        mPolling ? Clock_t::now() : Clock_t::time_point::min(),
                        false,
                        {}};

        if (!arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wText) ||
            !ParseDecimal(wText, gscMaxSlave, wValue) || wValue == 0)
        {
            wProblem = "slave address '" + wText + "' is not 1 to 247";
        }
        else
        {
            wRead.mSlave = static_cast<int>(wValue);
            wText.clear();
            if (!arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_ADDRESS, wText) ||
                !ParseDecimal(wText, 0xFFFF, wValue))
            {
                wProblem = "register address '" + wText + "' is not 0 to 65535";
            }
            else
            {
                wRead.mAddress = static_cast<std::uint16_t>(wValue);
                // Without a length the answer is one register, as the decoding expects.
                wText = "1";
                arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_LENGTH, wText);
                if (!ParseDecimal(wText, MODBUS_MAX_READ_REGISTERS, wValue) || wValue == 0 ||
                    wRead.mAddress + wValue > 0x10000ULL)
                {
                    wProblem = "register count '" + wText + "' is not 1 to 125 within the register range";
                }
                else
                {
                    wRead.mLength = static_cast<std::uint16_t>(wValue);
                }
            }
        }
        wText.clear();
        if (wProblem.empty() && arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_PRIORITY, wText) &&
            !ParseSigned(wText, wRead.mPriority))
        {
            wProblem = "priority '" + wText + "' is not a number";
        }
        wText.clear();
        if (wProblem.empty() && wRead.mLongTime &&
            arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wText))
        {
            if (!ParseDecimal(wText, 10ULL * 365 * 24 * 3600, wValue))
            {
                wProblem = "cycle time '" + wText + "' is not a number of seconds";
            }
            else
            {
                wRead.mCycleTime = std::chrono::seconds(static_cast<long long>(wValue));
            }
        }
        if (!wProblem.empty())
        {
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"),
                                          "Request refused: " + wProblem + ".");
            return ErrorType::BAD_PARAMETERS;
        }
        wRead.mTicket = mNextTicket++;
        const std::uint64_t wId = NextIdLocked();
        arContainer.SetFieldbusRequestId(wId);
        mLive.emplace(wId, wRead);
        return ErrorType::NO_ERROR;
    }

    ModbusRtuDriver::ErrorType ModbusRtuDriver::RemoveRead(std::unique_lock<std::mutex>& arLock, ModbusContainer* apContainer)
    {
        auto wIt = std::find_if(mLive.begin(), mLive.end(),
                                [&](const auto& arEntry) { return arEntry.second.mpContainer == apContainer; });
        if (wIt == mLive.end())
        {
            arLock.unlock();
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"), "No such request to remove.");
            return ErrorType::BAD_PARAMETERS;
        }
        mLive.erase(wIt);
        // The caller may delete the container once this returns: let an answer being delivered
        // finish first, unless it is being delivered on this very thread (a call-back that removes).
        mChanged.wait(arLock, [&] { return mpInFlight != apContainer || mInFlightThread == std::this_thread::get_id(); });
        return ErrorType::NO_ERROR;
    }

    void ModbusRtuDriver::PollingLoop()
    {
        auto wNextStart = Clock_t::now();
        for (;;)
        {
            {
                // Checked before every cycle, so that a reached limit never starts one more.
                std::unique_lock<std::mutex> wLock(mMutex);
                if (mChanged.wait_until(wLock, wNextStart, [&] {
                        return mStopRequested || (mCycleLimit != 0 && mStatistics.mCycles >= mCycleLimit);
                    }))
                {
                    return;
                }
            }
            if (mLineDown && Clock_t::now() >= mNextReopen)
            {
                TryReopen();
            }
            const auto wStart = Clock_t::now();
            wNextStart = wStart + std::chrono::milliseconds(mSettings.mCyclePeriodMs);
            sCycleReport wReport;
            const bool wCompleted = RunCycle(wReport);
            // While the line is down, cycles keep pace with the attempts to reopen it: each one
            // answers the due reads with an error, and none follows another at once.
            if (mLineDown)
            {
                wNextStart = std::max(wNextStart, mNextReopen);
            }
            CycleObserver wObserver;
            {
                std::lock_guard<std::mutex> wLock(mMutex);
                // The frames of a cut cycle went out: they count, the cycle does not.
                if (wCompleted)
                {
                    wReport.mCycle = ++mStatistics.mCycles;
                    wObserver = mCycleObserver;
                }
                mStatistics.mTransactions += wReport.mTransactions;
                mStatistics.mAnswered += wReport.mAnswered;
                mStatistics.mTimeouts += wReport.mTimeouts;
                mStatistics.mErrors += wReport.mErrors;
                mStatistics.mBroadcasts += wReport.mBroadcasts;
                mStatistics.mModelledBusTimeUs += wReport.mModelledBusTimeUs;
            }
            if (wObserver)
            {
                wObserver(wReport);
            }
            if (wCompleted)
            {
                // Only now: a waiter for this cycle also finds what its observer did.
                std::lock_guard<std::mutex> wLock(mMutex);
                ++mReportedCycles;
            }
            mChanged.notify_all();
        }
    }

    bool ModbusRtuDriver::RunCycle(sCycleReport& arReport)
    {
        std::vector<std::pair<std::pair<long, std::uint64_t>, sDueRead>> wDue;
        bool wTimeSync = false;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            const auto wNow = Clock_t::now();
            for (auto& wEntry : mLive)
            {
                sLiveRead& wRead = wEntry.second;
                if (wRead.mAcceptedAt != Clock_t::time_point::min() && wNow - wRead.mAcceptedAt < gscSettlingTime)
                {
                    continue;
                }
                // A long-time read that failed stays due: it is read again next cycle.
                if (wRead.mLongTime && wRead.mEverAnswered && wNow - wRead.mLastAnswered < wRead.mCycleTime)
                {
                    continue;
                }
                wDue.push_back({{wRead.mPriority, wRead.mTicket},
                                {wEntry.first, wRead.mTicket, wRead.mSlave, wRead.mAddress, wRead.mLength, wNow}});
            }
            if (!mTimeSync.empty() &&
                (mTimeSyncDue || wNow - mLastTimeSync >= std::chrono::seconds(std::max(mSettings.mTimeSyncPeriodSecs, 1))))
            {
                wTimeSync = true;
                mTimeSyncDue = false;
                mLastTimeSync = wNow;
            }
        }
        // Lower priority numbers first; equal priorities in the order the requests were accepted.
        std::sort(wDue.begin(), wDue.end(), [](const auto& arLeft, const auto& arRight) { return arLeft.first < arRight.first; });
        if (wTimeSync && !ExecuteTimeSync(arReport))
        {
            return false;
        }
        for (const auto& wRead : wDue)
        {
            {
                std::lock_guard<std::mutex> wLock(mMutex);
                if (mStopRequested)
                {
                    return false;
                }
            }
            if (!ExecuteRead(wRead.second, arReport))
            {
                return false;
            }
        }
        return true;
    }

    bool ModbusRtuDriver::ExecuteRead(const sDueRead& arRead, sCycleReport& arReport)
    {
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            auto wIt = mLive.find(arRead.mId);
            if (wIt == mLive.end() || wIt->second.mTicket != arRead.mTicket)
            {
                return true; // removed since the cycle was planned
            }
        }
        std::vector<std::uint8_t> wBytes;
        bool wSent = false;
        const eOutcome wOutcome = mpContext == nullptr ? eOutcome::LOST : Transact(arRead, wBytes, wSent);
        if (wSent)
        {
            ++arReport.mTransactions;
        }

        ErrorType wError = ErrorType::NO_ERROR;
        switch (wOutcome)
        {
        case eOutcome::STOPPED:
            if (wSent)
            {
                arReport.mModelledBusTimeUs += WireTime::CharactersUs(mSettings.mBaudRate, 8);
            }
            return false; // nothing is known of the answer: the read gets none
        case eOutcome::DONE:
            ++arReport.mAnswered;
            arReport.mModelledBusTimeUs += WireTime::ReadTransactionUs(mSettings.mBaudRate, arRead.mLength);
            break;
        case eOutcome::TIMEOUT:
            wError = ErrorType::TIMEOUT_ERROR;
            ++arReport.mTimeouts;
            arReport.mModelledBusTimeUs += WireTime::UnansweredReadUs(mSettings.mBaudRate, mSettings.mResponseTimeoutMs);
            break;
        case eOutcome::EXCEPTION:
        case eOutcome::BROKEN:
            // Exception replies, bad checksums, wrong slave or count, cut or crowded replies.
            wError = ErrorType::FRAME_ERROR;
            ++arReport.mErrors;
            arReport.mModelledBusTimeUs += WireTime::ReadTransactionUs(mSettings.mBaudRate, 0);
            break;
        case eOutcome::FAILED:
            wError = ErrorType::DRIVER_ERROR;
            ++arReport.mErrors;
            break;
        case eOutcome::LOST:
            wError = ErrorType::CONNECTION_NOT_OPEN;
            ++arReport.mErrors;
            break;
        }
        if (wError != ErrorType::NO_ERROR)
        {
            wBytes.clear();
        }

        ModbusContainer* wpContainer = nullptr;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mLastError = wError;
            auto wIt = mLive.find(arRead.mId);
            if (wIt == mLive.end() || wIt->second.mTicket != arRead.mTicket)
            {
                return true; // removed while the transaction ran: the answer is dropped
            }
            if (wError == ErrorType::NO_ERROR)
            {
                wIt->second.mEverAnswered = true;
                wIt->second.mLastAnswered = arRead.mPlannedAt;
            }
            wpContainer = wIt->second.mpContainer;
            mpInFlight = wpContainer;
            mInFlightThread = std::this_thread::get_id();
        }
        // No lock of the driver is held here: the call-back may call Request, and an access
        // layer may hold its own lock across Request while it waits for this answer to end.
        try
        {
            StandIn::StoreAnswer(*wpContainer, wError, wBytes);
            wpContainer->ResultCallback();
        }
        catch (const std::exception& arException)
        {
            LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("ExecuteRead"),
                                           std::string("Result processing threw: ") + arException.what());
        }
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mpInFlight = nullptr;
        }
        mChanged.notify_all();
        return true;
    }

    bool ModbusRtuDriver::ExecuteTimeSync(sCycleReport& arReport)
    {
        const auto wKeepDue = [this] {
            std::lock_guard<std::mutex> wLock(mMutex);
            mTimeSyncDue = true;
        };
        if (mpContext == nullptr)
        {
            wKeepDue(); // sent once the line is back
            return true;
        }
        const eOutcome wReady = PrepareToSend();
        if (wReady != eOutcome::DONE)
        {
            wKeepDue();
            if (wReady == eOutcome::LOST)
            {
                LineLost(mLossReason);
            }
            return wReady != eOutcome::STOPPED;
        }
        Clock wClock;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            wClock = mClock;
        }
        const std::time_t wSeconds = static_cast<std::time_t>(wClock());
        std::tm wTime{};
        gmtime_r(&wSeconds, &wTime);
        const std::uint16_t wValues[6] = {
            static_cast<std::uint16_t>(wTime.tm_year + 1900), static_cast<std::uint16_t>(wTime.tm_mon + 1),
            static_cast<std::uint16_t>(wTime.tm_mday),        static_cast<std::uint16_t>(wTime.tm_hour),
            static_cast<std::uint16_t>(wTime.tm_min),         static_cast<std::uint16_t>(wTime.tm_sec)};
        // Write multiple registers (0x10) to slave 0: slave, function, address, count, byte count, data.
        std::vector<std::uint8_t> wFrame = {MODBUS_BROADCAST_ADDRESS,
                                            MODBUS_FC_WRITE_MULTIPLE_REGISTERS,
                                            static_cast<std::uint8_t>(mSettings.mTimeSyncRegister >> 8),
                                            static_cast<std::uint8_t>(mSettings.mTimeSyncRegister & 0xFF),
                                            0,
                                            6,
                                            12};
        for (std::uint16_t wValue : wValues)
        {
            wFrame.push_back(static_cast<std::uint8_t>(wValue >> 8));
            wFrame.push_back(static_cast<std::uint8_t>(wValue & 0xFF));
        }
        // Raw, because nobody answers a broadcast: a plain write would wait out the response timeout.
        if (modbus_send_raw_request(mpContext, wFrame.data(), static_cast<int>(wFrame.size())) < 0)
        {
            const int wErrno = errno;
            wKeepDue();
            if (IsLineGone(wErrno))
            {
                LineLost(modbus_strerror(wErrno));
                return true;
            }
            ++arReport.mErrors;
            NoteFailure();
            LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("ExecuteTimeSync"),
                                           std::string("Broadcast time write failed: ") + modbus_strerror(wErrno));
            return true;
        }
        ++arReport.mBroadcasts;
        const std::uint64_t wFrameUs = WireTime::BroadcastWriteUs(mSettings.mBaudRate, 6);
        arReport.mModelledBusTimeUs += wFrameUs;
        // The frame must be on the wire and the devices done with it before the next request.
        return PauseFor(std::chrono::microseconds(wFrameUs));
    }

    // The line discipline. Modbus RTU replies carry no reference to their request, so a reply
    // that comes late, twice, or after a stale frame would be taken for the answer to the next
    // request of the same length. Hence:
    // - a reply counts only when its frame is complete, its checksum right, and the line stays
    //   silent for 3.5 characters (plus a margin) after it;
    // - after any failed transaction (timeout, broken reply, cut by a stop), the next request
    //   waits until the line has been silent for a whole response timeout, so that a late
    //   answer has as long again to arrive and be dropped; the wait ends after three times that
    //   however noisy the line is;
    // - bytes already waiting when a request is about to go out began before it: the same wait.
    // An answer more than twice the response timeout late, arriving just after the next request
    // went out, still passes for that request's answer: raise the response timeout for such a device.

    std::chrono::microseconds ModbusRtuDriver::FrameGap() const
    {
        return std::chrono::microseconds(WireTime::SilenceUs(mSettings.mBaudRate)) + gscGapMargin;
    }

    std::chrono::microseconds ModbusRtuDriver::RecoveryQuiet() const
    {
        return std::max<std::chrono::microseconds>(std::chrono::milliseconds(std::max(mSettings.mResponseTimeoutMs, 1)),
                                                   FrameGap());
    }

    void ModbusRtuDriver::NoteFailure()
    {
        mNeedQuiet = true;
        mQuietSince = Clock_t::now();
        mQuietFor = RecoveryQuiet();
    }

    bool ModbusRtuDriver::IsLineGone(int aErrno)
    {
        // A full output queue, a signal or a short write leave the line as it was.
        return aErrno != EAGAIN && aErrno != EWOULDBLOCK && aErrno != EINTR && aErrno != EMBBADDATA;
    }

    ModbusRtuDriver::eOutcome ModbusRtuDriver::PrepareToSend()
    {
        if (mNeedQuiet)
        {
            const eOutcome wQuiet = WaitForQuietLine(mQuietSince, mQuietFor);
            if (wQuiet == eOutcome::DONE)
            {
                mNeedQuiet = false;
            }
            return wQuiet;
        }
        // Bytes already waiting began before this request was sent: never its reply.
        const eOutcome wPending = WaitForBytes(Clock_t::now());
        if (wPending == eOutcome::TIMEOUT)
        {
            return eOutcome::DONE;
        }
        if (wPending != eOutcome::DONE)
        {
            return wPending;
        }
        return WaitForQuietLine(Clock_t::now(), RecoveryQuiet());
    }

    ModbusRtuDriver::eOutcome ModbusRtuDriver::WaitForQuietLine(Clock_t::time_point aSince, std::chrono::microseconds aQuiet)
    {
        const auto wGiveUp = Clock_t::now() + 3 * aQuiet;
        auto wLastByte = aSince;
        bool wDiscarded = false;
        std::vector<std::uint8_t> wJunk;
        for (;;)
        {
            // Bytes found waiting arrived at some unknown moment: taken as arrived now.
            const eOutcome wWait = WaitForBytes(std::min(wLastByte + aQuiet, wGiveUp));
            if (wWait == eOutcome::TIMEOUT)
            {
                break;
            }
            if (wWait != eOutcome::DONE)
            {
                return wWait;
            }
            wJunk.clear();
            if (!ReadPending(wJunk, gscMaxFrame))
            {
                return eOutcome::LOST;
            }
            wDiscarded = true;
            wLastByte = Clock_t::now();
            if (wLastByte >= wGiveUp)
            {
                break;
            }
        }
        tcflush(modbus_get_socket(mpContext), TCIFLUSH);
        if (wDiscarded)
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            ++mStatistics.mDiscards;
        }
        return eOutcome::DONE;
    }

    ModbusRtuDriver::eOutcome ModbusRtuDriver::Transact(const sDueRead& arRead, std::vector<std::uint8_t>& arData, bool& arSent)
    {
        arSent = false;
        eOutcome wOutcome = PrepareToSend();
        if (wOutcome == eOutcome::DONE)
        {
            const std::vector<std::uint8_t> wBody = RtuFrame::ReadRequestBody(arRead.mSlave, arRead.mAddress, arRead.mLength);
            if (modbus_send_raw_request(mpContext, wBody.data(), static_cast<int>(wBody.size())) < 0)
            {
                const int wErrno = errno;
                mLossReason = modbus_strerror(wErrno);
                wOutcome = IsLineGone(wErrno) ? eOutcome::LOST : eOutcome::FAILED;
            }
            else
            {
                arSent = true;
                wOutcome = ReceiveReply(arRead, arData);
            }
        }
        switch (wOutcome)
        {
        case eOutcome::DONE:
        case eOutcome::EXCEPTION:
            break;
        case eOutcome::LOST:
            LineLost(mLossReason);
            break;
        default:
            NoteFailure(); // a reply, or the rest of one, may still come
            break;
        }
        return wOutcome;
    }

    ModbusRtuDriver::eOutcome ModbusRtuDriver::ReceiveReply(const sDueRead& arRead, std::vector<std::uint8_t>& arData)
    {
        std::vector<std::uint8_t> wReply;
        auto wDeadline = Clock_t::now() + std::chrono::milliseconds(std::max(mSettings.mResponseTimeoutMs, 1));
        for (;;)
        {
            const eOutcome wWait = WaitForBytes(wDeadline);
            if (wWait == eOutcome::TIMEOUT)
            {
                return wReply.empty() ? eOutcome::TIMEOUT : eOutcome::BROKEN; // silence, or half a reply
            }
            if (wWait != eOutcome::DONE)
            {
                return wWait;
            }
            if (!ReadPending(wReply, gscMaxFrame + 1))
            {
                return eOutcome::LOST;
            }
            wDeadline = Clock_t::now() + std::chrono::milliseconds(std::max(mSettings.mByteTimeoutMs, 1));
            const RtuFrame::eReplyState wState = RtuFrame::CheckReadReply(arRead.mSlave, arRead.mLength, wReply);
            if (wState == RtuFrame::REPLY_INCOMPLETE)
            {
                continue;
            }
            if (wState == RtuFrame::REPLY_BROKEN)
            {
                return eOutcome::BROKEN;
            }
            // A byte within the silence that ends a frame means the frame was not the reply
            // alone (a stale frame before it, a second copy, noise): nothing of it is trusted.
            const eOutcome wGap = WaitForBytes(Clock_t::now() + FrameGap());
            if (wGap == eOutcome::DONE)
            {
                return eOutcome::BROKEN;
            }
            if (wGap != eOutcome::TIMEOUT)
            {
                return wGap;
            }
            if (wState == RtuFrame::REPLY_EXCEPTION)
            {
                return eOutcome::EXCEPTION;
            }
            arData.assign(wReply.begin() + RtuFrame::gscDataOffset,
                          wReply.begin() + RtuFrame::gscDataOffset + 2 * arRead.mLength);
            return eOutcome::DONE;
        }
    }

    ModbusRtuDriver::eOutcome ModbusRtuDriver::WaitForBytes(Clock_t::time_point aDeadline)
    {
        const int wFd = modbus_get_socket(mpContext);
        for (;;)
        {
            const auto wLeft = std::max(aDeadline - Clock_t::now(), Clock_t::duration::zero());
            const auto wSeconds = std::chrono::duration_cast<std::chrono::seconds>(wLeft);
            const timespec wTimeout{
                static_cast<time_t>(wSeconds.count()),
                static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wLeft - wSeconds).count())};
            pollfd wFds[2] = {{wFd, POLLIN, 0}, {mWakeFd[0], POLLIN, 0}};
            const int wReady = ppoll(wFds, mWakeFd[0] >= 0 ? 2 : 1, &wTimeout, nullptr);
            if (wReady < 0)
            {
                if (errno == EINTR)
                {
                    continue;
                }
                mLossReason = std::string("poll failed: ") + std::strerror(errno);
                return eOutcome::LOST;
            }
            if ((wFds[1].revents & POLLIN) != 0)
            {
                return eOutcome::STOPPED;
            }
            if ((wFds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            {
                mLossReason = "hang-up";
                return eOutcome::LOST;
            }
            if ((wFds[0].revents & POLLIN) != 0)
            {
                return eOutcome::DONE;
            }
            if (Clock_t::now() >= aDeadline)
            {
                return eOutcome::TIMEOUT;
            }
        }
    }

    bool ModbusRtuDriver::ReadPending(std::vector<std::uint8_t>& arBuffer, std::size_t aMax)
    {
        const int wFd = modbus_get_socket(mpContext);
        bool wAny = false;
        std::uint8_t wChunk[gscMaxFrame];
        while (arBuffer.size() < aMax)
        {
            const ssize_t wCount = read(wFd, wChunk, std::min(sizeof(wChunk), aMax - arBuffer.size()));
            if (wCount > 0)
            {
                arBuffer.insert(arBuffer.end(), wChunk, wChunk + wCount);
                wAny = true;
                continue;
            }
            if (wCount < 0 && errno == EINTR)
            {
                continue;
            }
            if (wCount < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            {
                mLossReason = std::string("read failed: ") + std::strerror(errno);
                return false;
            }
            // Called only when poll saw bytes: nothing to read then is an end of file.
            if (!wAny && wCount == 0)
            {
                mLossReason = "end of file";
                return false;
            }
            break;
        }
        return true;
    }

    void ModbusRtuDriver::LineLost(const std::string& arReason)
    {
        CloseLine();
        mLineDown = true;
        mAttemptsSinceLoss = 0;
        mReopenDelay = std::chrono::milliseconds(std::max(mSettings.mReopenFirstMs, 1));
        mNextReopen = Clock_t::now() + mReopenDelay;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            ++mStatistics.mLineLosses;
        }
        LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("PollingLoop"),
                                       "Serial line " + mSettings.mDevice + " lost (" + arReason + "); reopening it.");
    }

    void ModbusRtuDriver::TryReopen()
    {
        ++mAttemptsSinceLoss;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            ++mStatistics.mReopenAttempts;
        }
        std::string wError;
        if (Open(wError))
        {
            mLineDown = false;
            LoggerManager::LogInformationMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("PollingLoop"),
                                                 "Serial line " + mSettings.mDevice + " is back (attempt " +
                                                     std::to_string(mAttemptsSinceLoss) + ").");
            return;
        }
        // Logged once when lost and once when back; the attempts between only at debug level.
        LoggerManager::LogDebugMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("PollingLoop"), wError);
        const std::chrono::milliseconds wMax(std::max({mSettings.mReopenMaxMs, mSettings.mReopenFirstMs, 1}));
        mReopenDelay = std::min(2 * mReopenDelay, wMax);
        mNextReopen = Clock_t::now() + mReopenDelay;
    }

    bool ModbusRtuDriver::PauseFor(std::chrono::microseconds aDuration)
    {
        std::unique_lock<std::mutex> wLock(mMutex);
        return !mChanged.wait_for(wLock, aDuration, [&] { return mStopRequested; });
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback)
    {
        // Modbus answers go to the container's own call-back; the callable is kept but not used.
        std::lock_guard<std::mutex> wLock(mMutex);
        mAsyncCallback = std::move(aCallback);
        return ErrorType::NO_ERROR;
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::SetFunctionalMode(eFunctionalMode aMode)
    {
        return aMode == ASYNCHRONOUS ? ErrorType::NO_ERROR : ErrorType::NOT_SUPPORTED;
    }

    const FieldbusSettings ModbusRtuDriver::GetCurrentSettings()
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return FieldbusSettings(mFieldbusId, gscName);
    }

    const int ModbusRtuDriver::GetActiveRequestNumber()
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return static_cast<int>(mLive.size());
    }
} // namespace StandIn
