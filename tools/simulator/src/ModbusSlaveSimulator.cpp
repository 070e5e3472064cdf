// The simulated Modbus RTU slave: pty pair, libmodbus server context, one serving thread.
#include "ModbusSlaveSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace StandIn
{
    ModbusSlaveSimulator::ModbusSlaveSimulator(sRegisterMap aMap) : mMap(std::move(aMap)), mDefined(0x10000, false)
    {
        mpMapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0x10000, 0, 0);
        for (const auto& wEntry : mMap.mRegisters)
        {
            mDefined[wEntry.first] = true;
            if (mpMapping != nullptr)
            {
                mpMapping->tab_registers[wEntry.first] = wEntry.second;
            }
        }
    }

    ModbusSlaveSimulator::~ModbusSlaveSimulator()
    {
        Stop();
        if (mpMapping != nullptr)
        {
            modbus_mapping_free(mpMapping);
        }
    }

    bool ModbusSlaveSimulator::NewContext(std::string& arError)
    {
        // The device name is never opened: the context works on the pty's master side.
        mpContext = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
        if (mpContext == nullptr || modbus_set_slave(mpContext, mMap.mSlave) != 0 || modbus_set_socket(mpContext, mMasterFd) != 0)
        {
            arError = std::string("cannot create the simulator's Modbus context: ") + modbus_strerror(errno);
            FreeContext();
            return false;
        }
        modbus_set_byte_timeout(mpContext, 0, 100000);
        return true;
    }

    void ModbusSlaveSimulator::FreeContext()
    {
        if (mpContext != nullptr)
        {
            modbus_free(mpContext); // the master fd is ours and stays open
            mpContext = nullptr;
        }
    }

    bool ModbusSlaveSimulator::Start(std::string& arError)
    {
        if (mThread.joinable())
        {
            return true;
        }
        if (mpMapping == nullptr)
        {
            arError = "cannot allocate the simulator's registers";
            return false;
        }
        if ((mWakeFd[0] < 0 && pipe2(mWakeFd, O_NONBLOCK | O_CLOEXEC) != 0) ||
            (mCaptureFd[0] < 0 && pipe2(mCaptureFd, O_NONBLOCK | O_CLOEXEC) != 0))
        {
            arError = std::string("cannot create the simulator's pipes: ") + std::strerror(errno);
            Stop();
            return false;
        }
        if (mLinkDirectory.empty())
        {
            const char* wpTemp = std::getenv("TMPDIR");
            std::string wTemplate =
                std::string(wpTemp != nullptr && *wpTemp != '\0' ? wpTemp : "/tmp") + "/ovel-simulator-XXXXXX";
            if (mkdtemp(&wTemplate[0]) != nullptr)
            {
                mLinkDirectory = wTemplate;
                mLinkPath = mLinkDirectory + "/line";
            }
        }
        if (!OpenLine(arError))
        {
            Stop();
            return false;
        }
        return true;
    }

    bool ModbusSlaveSimulator::OpenLine(std::string& arError)
    {
        mMasterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char wName[128] = {};
        if (mMasterFd < 0 || grantpt(mMasterFd) != 0 || unlockpt(mMasterFd) != 0 ||
            ptsname_r(mMasterFd, wName, sizeof(wName)) != 0)
        {
            arError = std::string("cannot create a pseudo-terminal pair: ") + std::strerror(errno);
            CloseLine();
            return false;
        }
        mDevicePath = wName;
        mSlaveFd = open(wName, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios wTerm{};
        if (mSlaveFd < 0 || tcgetattr(mSlaveFd, &wTerm) != 0)
        {
            arError = "cannot open " + mDevicePath + ": " + std::strerror(errno);
            CloseLine();
            return false;
        }
        // Raw from the start: an echoing line discipline would send every reply back to us.
        cfmakeraw(&wTerm);
        tcsetattr(mSlaveFd, TCSANOW, &wTerm);
        if (!NewContext(arError))
        {
            CloseLine();
            return false;
        }
        if (!mLinkPath.empty())
        {
            // Replaced in one step, so that a master never finds the name missing while it is served.
            const std::string wNew = mLinkPath + ".new";
            unlink(wNew.c_str());
            if (symlink(mDevicePath.c_str(), wNew.c_str()) != 0 || rename(wNew.c_str(), mLinkPath.c_str()) != 0)
            {
                unlink(wNew.c_str());
                mLinkPath.clear();
            }
        }
        mThread = std::thread([this] { ServeLoop(); });
        return true;
    }

    void ModbusSlaveSimulator::StopServing()
    {
        if (mThread.joinable())
        {
            const char wByte = 0;
            (void)!write(mWakeFd[1], &wByte, 1);
            mThread.join();
            char wDrain[16];
            while (read(mWakeFd[0], wDrain, sizeof(wDrain)) > 0)
            {
            }
        }
    }

    void ModbusSlaveSimulator::CloseLine()
    {
        FreeContext();
        for (int* wpFd : {&mSlaveFd, &mMasterFd})
        {
            if (*wpFd >= 0)
            {
                close(*wpFd);
                *wpFd = -1;
            }
        }
        if (!mLinkPath.empty())
        {
            unlink(mLinkPath.c_str());
        }
    }

    void ModbusSlaveSimulator::DropLine()
    {
        StopServing();
        CloseLine();
    }

    bool ModbusSlaveSimulator::RestoreLine(std::string& arError)
    {
        if (mThread.joinable())
        {
            return true;
        }
        if (mWakeFd[0] < 0)
        {
            return Start(arError);
        }
        return OpenLine(arError);
    }

    void ModbusSlaveSimulator::Stop()
    {
        StopServing();
        CloseLine();
        for (int* wpFd : {&mWakeFd[0], &mWakeFd[1], &mCaptureFd[0], &mCaptureFd[1]})
        {
            if (*wpFd >= 0)
            {
                close(*wpFd);
                *wpFd = -1;
            }
        }
        if (!mLinkDirectory.empty())
        {
            rmdir(mLinkDirectory.c_str());
            mLinkDirectory.clear();
            mLinkPath.clear();
        }
    }

    std::string ModbusSlaveSimulator::DevicePath() const
    {
        return mDevicePath;
    }
    std::string ModbusSlaveSimulator::LinkPath() const
    {
        return mLinkPath;
    }

    void ModbusSlaveSimulator::SetReplyFault(const sReplyFault& arFault)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mFault = arFault;
        mFaultLeft = arFault.mReplies;
    }

    std::uint64_t ModbusSlaveSimulator::FaultedReplies() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mFaulted;
    }

    void ModbusSlaveSimulator::SetSilent(bool aSilent)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mSilent = aSilent;
    }

    void ModbusSlaveSimulator::SetUnanswered(std::uint16_t aRegister, bool aUnanswered)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        if (aUnanswered)
        {
            mMap.mUnanswered.insert(aRegister);
        }
        else
        {
            mMap.mUnanswered.erase(aRegister);
        }
    }

    void ModbusSlaveSimulator::SetRegister(std::uint16_t aRegister, std::uint16_t aValue)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mDefined[aRegister] = true;
        if (mpMapping != nullptr)
        {
            mpMapping->tab_registers[aRegister] = aValue;
        }
    }

    std::uint16_t ModbusSlaveSimulator::GetRegister(std::uint16_t aRegister) const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mpMapping != nullptr ? mpMapping->tab_registers[aRegister] : 0;
    }

    std::uint64_t ModbusSlaveSimulator::ServedCount() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mServed;
    }

    void ModbusSlaveSimulator::SetRecording(bool aRecording)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mRecording = aRecording;
    }

    std::vector<ModbusSlaveSimulator::sTransaction> ModbusSlaveSimulator::Transactions() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mTransactions;
    }

    void ModbusSlaveSimulator::ClearTransactions()
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mTransactions.clear();
    }

    void ModbusSlaveSimulator::ServeLoop()
    {
        std::uint8_t wRequest[MODBUS_RTU_MAX_ADU_LENGTH];
        for (;;)
        {
            pollfd wFds[2] = {{mMasterFd, POLLIN, 0}, {mWakeFd[0], POLLIN, 0}};
            const int wReady = poll(wFds, 2, -1);
            if (wReady < 0 && errno == EINTR)
            {
                continue;
            }
            if (wReady < 0 || (wFds[1].revents & POLLIN) != 0)
            {
                return;
            }
            if ((wFds[0].revents & POLLIN) == 0)
            {
                continue;
            }
            const int wLength = modbus_receive(mpContext, wRequest);
            if (wLength > 0)
            {
                ServeOne(wRequest, wLength);
            }
            else if (wLength == 0)
            {
                // A request for another slave. libmodbus then expects that slave's reply and
                // would swallow our next request as it; nobody else is on this line, so start afresh.
                std::string wError;
                FreeContext();
                if (!NewContext(wError))
                {
                    return;
                }
            }
            else
            {
                modbus_flush(mpContext); // broken frame: drop what is left of it
            }
        }
    }

    void ModbusSlaveSimulator::ServeOne(const std::uint8_t* apRequest, int aLength)
    {
        const int wHeader = modbus_get_header_length(mpContext);
        sTransaction wTransaction{apRequest[0], apRequest[wHeader], 0, 0, false, false};
        if (aLength >= wHeader + 5)
        {
            wTransaction.mAddress = static_cast<std::uint16_t>((apRequest[wHeader + 1] << 8) | apRequest[wHeader + 2]);
            wTransaction.mCount = static_cast<std::uint16_t>((apRequest[wHeader + 3] << 8) | apRequest[wHeader + 4]);
        }
        std::vector<std::uint8_t> wReply;
        sReplyFault wFault;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            const bool wBroadcast = wTransaction.mSlave == MODBUS_BROADCAST_ADDRESS;
            const bool wRead = wTransaction.mFunction == MODBUS_FC_READ_HOLDING_REGISTERS;
            const std::uint32_t wEnd = static_cast<std::uint32_t>(wTransaction.mAddress) + wTransaction.mCount;
            bool wAnswer = !mSilent;
            bool wException = false;
            if (wRead)
            {
                for (std::uint32_t wRegister = wTransaction.mAddress; wRegister < wEnd && wRegister < 0x10000; ++wRegister)
                {
                    if (mMap.mUnanswered.count(static_cast<std::uint16_t>(wRegister)) > 0)
                    {
                        wAnswer = false;
                    }
                    if (!mDefined[wRegister] || mMap.mExceptions.count(static_cast<std::uint16_t>(wRegister)) > 0)
                    {
                        wException = true;
                    }
                }
            }
            if (wAnswer)
            {
                wTransaction.mAnswered = !wBroadcast;
                wTransaction.mException = wException;
                if (!wBroadcast)
                {
                    ++mServed;
                }
            }
            // Counted and kept before the reply goes out: once the master has the reply, they hold it.
            if (mRecording)
            {
                mTransactions.push_back(wTransaction);
            }
            if (!wAnswer)
            {
                return;
            }
            // Broadcast writes land in the registers; libmodbus sends no reply to them.
            wReply = CaptureReply(apRequest, aLength, wException);
            const bool wHit = mFault.mKind != REPLY_NORMAL && wRead && !wReply.empty() &&
                              (mFault.mRegister < 0 || (static_cast<std::uint32_t>(mFault.mRegister) >= wTransaction.mAddress &&
                                                        static_cast<std::uint32_t>(mFault.mRegister) < wEnd));
            if (wHit)
            {
                wFault = mFault;
                ++mFaulted;
                if (mFault.mReplies != 0 && --mFaultLeft == 0)
                {
                    mFault = sReplyFault{};
                }
            }
        }
        // Sent without the lock: a garbled reply may take its time.
        if (!wReply.empty())
        {
            SendReply(wReply, wFault, mLastReply);
            mLastReply = wReply;
        }
    }

    std::vector<std::uint8_t> ModbusSlaveSimulator::CaptureReply(const std::uint8_t* apRequest, int aLength, bool aException)
    {
        // libmodbus frames the reply (checksum included) into the pipe instead of the line, so
        // that a fault can reshape its bytes.
        modbus_set_socket(mpContext, mCaptureFd[1]);
        if (aException)
        {
            modbus_reply_exception(mpContext, apRequest, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        }
        else
        {
            modbus_reply(mpContext, apRequest, aLength, mpMapping);
        }
        modbus_set_socket(mpContext, mMasterFd);
        std::vector<std::uint8_t> wReply;
        std::uint8_t wChunk[MODBUS_RTU_MAX_ADU_LENGTH];
        ssize_t wCount = 0;
        while ((wCount = read(mCaptureFd[0], wChunk, sizeof(wChunk))) > 0)
        {
            wReply.insert(wReply.end(), wChunk, wChunk + wCount);
        }
        return wReply;
    }

    bool ModbusSlaveSimulator::SendReply(const std::vector<std::uint8_t>& arReply, const sReplyFault& arFault,
                                         const std::vector<std::uint8_t>& arStale)
    {
        // Frame-shaped noise: this slave, function 0x03, two data bytes, and a wrong checksum.
        const std::vector<std::uint8_t> wNoise = {static_cast<std::uint8_t>(mMap.mSlave), 0x03, 0x02, 0xDE, 0xAD, 0x00, 0x00};
        const auto wJoin = [](std::vector<std::uint8_t> aFirst, const std::vector<std::uint8_t>& arSecond) {
            aFirst.insert(aFirst.end(), arSecond.begin(), arSecond.end());
            return aFirst;
        };
        switch (arFault.mKind)
        {
        case REPLY_NORMAL:
            break;
        case REPLY_LATE:
            return Pause(arFault.mDelayMs) && WriteAll(arReply);
        case REPLY_STALE_FIRST:
            return WriteAll(wJoin(arStale, arReply));
        case REPLY_TWICE:
            return WriteAll(arReply) && Pause(arFault.mDelayMs) && WriteAll(arReply);
        case REPLY_GARBAGE_BEFORE:
            return WriteAll(wJoin(wNoise, arReply));
        case REPLY_GARBAGE_AFTER:
            return WriteAll(wJoin(arReply, wNoise));
        case REPLY_HALF:
            return WriteAll(std::vector<std::uint8_t>(arReply.begin(), arReply.begin() + static_cast<long>(arReply.size() / 2)));
        case REPLY_BYTE_BY_BYTE:
            for (size_t wIndex = 0; wIndex < arReply.size(); ++wIndex)
            {
                if ((wIndex > 0 && !Pause(arFault.mDelayMs)) || !WriteAll({arReply[wIndex]}))
                {
                    return false;
                }
            }
            return true;
        }
        return WriteAll(arReply);
    }

    bool ModbusSlaveSimulator::WriteAll(const std::vector<std::uint8_t>& arBytes)
    {
        size_t wDone = 0;
        while (wDone < arBytes.size())
        {
            const ssize_t wCount = write(mMasterFd, arBytes.data() + wDone, arBytes.size() - wDone);
            if (wCount < 0 && errno == EINTR)
            {
                continue;
            }
            if (wCount <= 0)
            {
                return false;
            }
            wDone += static_cast<size_t>(wCount);
        }
        return true;
    }

    bool ModbusSlaveSimulator::Pause(int aMs)
    {
        // Woken by a stop; the wake-up byte stays for the serving loop to see.
        pollfd wWake{mWakeFd[0], POLLIN, 0};
        int wReady = 0;
        while ((wReady = poll(&wWake, 1, std::max(aMs, 0))) < 0 && errno == EINTR)
        {
        }
        return wReady == 0;
    }
} // namespace StandIn
