// The stand-in Modbus RTU driver on libmodbus: request table, polling thread, broadcast time write.
#include "ModbusRtuDriver.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "LoggingModule/LoggerManager.h"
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

        std::string Origin(const char* apOperation) { return std::string(gscOrigin) + apOperation; }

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

        std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
    }

    std::uint64_t WireTime::CharactersUs(int aBaudRate, std::uint64_t aCharacters)
    {
        if (aBaudRate <= 0)
        {
            return 0;
        }
        // Rounded up: a character is on the wire until its last bit is.
        return (aCharacters * 11ULL * 1000000ULL + static_cast<std::uint64_t>(aBaudRate) - 1) / static_cast<std::uint64_t>(aBaudRate);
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
        return CharactersUs(aBaudRate, 8) + SilenceUs(aBaudRate) + CharactersUs(aBaudRate, 5ULL + 2ULL * aRegisters) + SilenceUs(aBaudRate);
    }

    std::uint64_t WireTime::UnansweredReadUs(int aBaudRate, int aResponseTimeoutMs)
    {
        return CharactersUs(aBaudRate, 8) + static_cast<std::uint64_t>(std::max(aResponseTimeoutMs, 0)) * 1000ULL;
    }

    std::uint64_t WireTime::BroadcastWriteUs(int aBaudRate, std::uint16_t aRegisters)
    {
        return CharactersUs(aBaudRate, 9ULL + 2ULL * aRegisters) + SilenceUs(aBaudRate);
    }

    ModbusRtuDriver::ModbusRtuDriver(sSerialLineSettings aSettings) : mSettings(std::move(aSettings)), mClock(SystemSeconds) {}

    ModbusRtuDriver::~ModbusRtuDriver()
    {
        Stop();
        CloseLine();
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
        modbus_t* wpContext = modbus_new_rtu(mSettings.mDevice.c_str(), mSettings.mBaudRate, wParity, mSettings.mDataBits,
                                             mSettings.mStopBits);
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
        const auto wSet = [](modbus_t* apContext, int aMs, int (*apSetter)(modbus_t*, uint32_t, uint32_t)) {
            const int wMs = std::max(aMs, 1);
            return apSetter(apContext, static_cast<uint32_t>(wMs / 1000), static_cast<uint32_t>((wMs % 1000) * 1000));
        };
        if (wSet(wpContext, mSettings.mResponseTimeoutMs, modbus_set_response_timeout) != 0 ||
            wSet(wpContext, mSettings.mByteTimeoutMs, modbus_set_byte_timeout) != 0)
        {
            arError = "cannot set the timeouts of " + mSettings.mDevice + ": " + modbus_strerror(errno);
            modbus_close(wpContext);
            modbus_free(wpContext);
            return false;
        }
        mpContext = wpContext;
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
        if (mPollingThread.joinable())
        {
            mPollingThread.join();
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
        return mChanged.wait_for(wLock, aTimeout, [&] { return mStatistics.mCycles >= aCycles; });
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

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ReturnToDefaultSettings() { return Initialize(FieldbusSettings(-1, gscName)); }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::Activate()
    {
        if (mPollingThread.joinable())
        {
            return ErrorType::NO_ERROR;
        }
        if (mpContext == nullptr)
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

    const std::string ModbusRtuDriver::GetName() const { return gscName; }
    const std::string ModbusRtuDriver::GetVersion() const { return "1.0"; }
    const bool ModbusRtuDriver::GetStatisticRecord(StatisticListType&, int, eStatisticIdentifier) { return false; }
    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ResetStatisticRecord(int) { return ErrorType::NOT_SUPPORTED; }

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
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"), "Not a Modbus request container.");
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
                                          "Unsupported request type " + std::to_string(wpContainer->GetContainerRequestType()) + ".");
            return ErrorType::NOT_SUPPORTED;
        }
    }

    ModbusRtuDriver::ErrorType ModbusRtuDriver::AcceptReadLocked(ModbusContainer& arContainer)
    {
        for (const auto& wEntry : mLive)
        {
            if (wEntry.second.mpContainer == &arContainer)
            {
                LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"), "Request is already active.");
                return ErrorType::BAD_PARAMETERS;
            }
        }
        std::string wProblem;
        std::string wText;
        unsigned long long wValue = 0;
        sLiveRead wRead{&arContainer, 0, arContainer.GetContainerRequestType() == MODBUS_REQ_DATA_LONG_TIME_READ, 0, 0, 1,
                        std::numeric_limits<long>::max(), std::chrono::seconds(mSettings.mDefaultLongTimeSecs),
                        mPolling ? Clock_t::now() : Clock_t::time_point::min(), false, {}};

        if (!arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wText) || !ParseDecimal(wText, gscMaxSlave, wValue) ||
            wValue == 0)
        {
            wProblem = "slave address '" + wText + "' is not 1 to 247";
        }
        else
        {
            wRead.mSlave = static_cast<int>(wValue);
            wText.clear();
            if (!arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_ADDRESS, wText) || !ParseDecimal(wText, 0xFFFF, wValue))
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
        if (wProblem.empty() && arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_PRIORITY, wText) && !ParseSigned(wText, wRead.mPriority))
        {
            wProblem = "priority '" + wText + "' is not a number";
        }
        wText.clear();
        if (wProblem.empty() && wRead.mLongTime && arContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wText))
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
            LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("Request"), "Request refused: " + wProblem + ".");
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
        auto wIt = std::find_if(mLive.begin(), mLive.end(), [&](const auto& arEntry) { return arEntry.second.mpContainer == apContainer; });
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
            const auto wStart = Clock_t::now();
            wNextStart = wStart + std::chrono::milliseconds(mSettings.mCyclePeriodMs);
            sCycleReport wReport;
            const bool wCompleted = RunCycle(wReport);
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
            mChanged.notify_all();
            if (wObserver)
            {
                wObserver(wReport);
            }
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
                if (wRead.mLongTime && wRead.mEverRun && wNow - wRead.mLastRun < wRead.mCycleTime)
                {
                    continue;
                }
                wRead.mEverRun = true;
                wRead.mLastRun = wNow;
                wDue.push_back({{wRead.mPriority, wRead.mTicket}, {wEntry.first, wRead.mTicket, wRead.mSlave, wRead.mAddress, wRead.mLength}});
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
        if (wTimeSync)
        {
            ExecuteTimeSync(arReport);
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
            ExecuteRead(wRead.second, arReport);
        }
        return true;
    }

    void ModbusRtuDriver::ExecuteRead(const sDueRead& arRead, sCycleReport& arReport)
    {
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            auto wIt = mLive.find(arRead.mId);
            if (wIt == mLive.end() || wIt->second.mTicket != arRead.mTicket)
            {
                return; // removed since the cycle was planned
            }
        }
        std::vector<std::uint16_t> wRegisters(arRead.mLength);
        modbus_set_slave(mpContext, arRead.mSlave);
        // Bytes left over from an earlier late or broken reply would desynchronise this one.
        modbus_flush(mpContext);
        const int wRc = modbus_read_registers(mpContext, arRead.mAddress, arRead.mLength, wRegisters.data());
        const int wErrno = errno;
        ++arReport.mTransactions;

        ErrorType wError = ErrorType::NO_ERROR;
        if (wRc == arRead.mLength)
        {
            ++arReport.mAnswered;
            arReport.mModelledBusTimeUs += WireTime::ReadTransactionUs(mSettings.mBaudRate, arRead.mLength);
        }
        else if (wRc < 0 && wErrno == ETIMEDOUT)
        {
            wError = ErrorType::TIMEOUT_ERROR;
            ++arReport.mTimeouts;
            arReport.mModelledBusTimeUs += WireTime::UnansweredReadUs(mSettings.mBaudRate, mSettings.mResponseTimeoutMs);
        }
        else
        {
            // Exception replies, bad checksums, wrong slave or count: the device answered, wrongly.
            wError = (wRc >= 0 || wErrno >= MODBUS_ENOBASE) ? ErrorType::FRAME_ERROR : ErrorType::DRIVER_ERROR;
            ++arReport.mErrors;
            arReport.mModelledBusTimeUs += WireTime::ReadTransactionUs(mSettings.mBaudRate, 0);
        }

        std::vector<std::uint8_t> wBytes;
        if (wError == ErrorType::NO_ERROR)
        {
            wBytes.reserve(2U * arRead.mLength);
            for (std::uint16_t wRegister : wRegisters)
            {
                wBytes.push_back(static_cast<std::uint8_t>(wRegister >> 8));
                wBytes.push_back(static_cast<std::uint8_t>(wRegister & 0xFF));
            }
        }

        ModbusContainer* wpContainer = nullptr;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mLastError = wError;
            auto wIt = mLive.find(arRead.mId);
            if (wIt == mLive.end() || wIt->second.mTicket != arRead.mTicket)
            {
                return; // removed while the transaction ran: the answer is dropped
            }
            wpContainer = wIt->second.mpContainer;
            mpInFlight = wpContainer;
            mInFlightThread = std::this_thread::get_id();
        }
        // No lock of the driver is held here: the call-back may call Request, and an access
        // layer may hold its own lock across Request while it waits for this answer to end.
        try
        {
            wpContainer->SetRequestError(wError);
            if (wError == ErrorType::NO_ERROR)
            {
                wpContainer->SetResults(wBytes);
            }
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
    }

    void ModbusRtuDriver::ExecuteTimeSync(sCycleReport& arReport)
    {
        Clock wClock;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            wClock = mClock;
        }
        const std::time_t wSeconds = static_cast<std::time_t>(wClock());
        std::tm wTime{};
        gmtime_r(&wSeconds, &wTime);
        const std::uint16_t wValues[6] = {static_cast<std::uint16_t>(wTime.tm_year + 1900), static_cast<std::uint16_t>(wTime.tm_mon + 1),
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
        modbus_flush(mpContext);
        // Raw, because nobody answers a broadcast: a plain write would wait out the response timeout.
        if (modbus_send_raw_request(mpContext, wFrame.data(), static_cast<int>(wFrame.size())) < 0)
        {
            ++arReport.mErrors;
            LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("ExecuteTimeSync"),
                                           std::string("Broadcast time write failed: ") + modbus_strerror(errno));
            return;
        }
        ++arReport.mBroadcasts;
        const std::uint64_t wFrameUs = WireTime::BroadcastWriteUs(mSettings.mBaudRate, 6);
        arReport.mModelledBusTimeUs += wFrameUs;
        // The frame must be on the wire and the devices done with it before the next request.
        std::this_thread::sleep_for(std::chrono::microseconds(wFrameUs));
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback)
    {
        // Modbus answers go to the container's own call-back; the callable is kept but not used.
        std::lock_guard<std::mutex> wLock(mMutex);
        mAsyncCallback = std::move(aCallback);
        return ErrorType::NO_ERROR;
    }

    const ModbusRtuDriver::ErrorType ModbusRtuDriver::ConnectErrorCallback(CallbackFunction) { return ErrorType::NOT_SUPPORTED; }
    const IFieldbusDriver::eFunctionalMode ModbusRtuDriver::GetDefaultFunctionalMode() const { return ASYNCHRONOUS; }
    const IFieldbusDriver::eFunctionalMode ModbusRtuDriver::GetFunctionalMode() const { return ASYNCHRONOUS; }
    const ModbusRtuDriver::ErrorType ModbusRtuDriver::SetFunctionalMode(eFunctionalMode aMode)
    {
        return aMode == ASYNCHRONOUS ? ErrorType::NO_ERROR : ErrorType::NOT_SUPPORTED;
    }

    const FieldbusSettings ModbusRtuDriver::GetCurrentSettings()
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return FieldbusSettings(mFieldbusId, gscName);
    }

    void ModbusRtuDriver::AutotestYou() {}

    const int ModbusRtuDriver::GetActiveRequestNumber()
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return static_cast<int>(mLive.size());
    }

    void ModbusRtuDriver::ProcessDirectAccess(eDirectOperation, CommunicationModule::InterprocessMessage&, FieldbusCallbackType) {}
    bool ModbusRtuDriver::ProcessCommand(ConfigurationModule::DictionnaryType&, CommandCallbackType) { return false; }
    void ModbusRtuDriver::RenewRegistration(int, int) {}
}
