// The simulated Modbus RTU slave: pty pair, libmodbus server context, one serving thread.
#include "ModbusSlaveSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <modbus/modbus.h>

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
        mMasterFd = posix_openpt(O_RDWR | O_NOCTTY);
        char wName[128] = {};
        if (mMasterFd < 0 || grantpt(mMasterFd) != 0 || unlockpt(mMasterFd) != 0 || ptsname_r(mMasterFd, wName, sizeof(wName)) != 0)
        {
            arError = std::string("cannot create a pseudo-terminal pair: ") + std::strerror(errno);
            Stop();
            return false;
        }
        mDevicePath = wName;
        mSlaveFd = open(wName, O_RDWR | O_NOCTTY);
        termios wTerm{};
        if (mSlaveFd < 0 || tcgetattr(mSlaveFd, &wTerm) != 0)
        {
            arError = "cannot open " + mDevicePath + ": " + std::strerror(errno);
            Stop();
            return false;
        }
        // Raw from the start: an echoing line discipline would send every reply back to us.
        cfmakeraw(&wTerm);
        tcsetattr(mSlaveFd, TCSANOW, &wTerm);
        if (pipe(mWakeFd) != 0 || !NewContext(arError))
        {
            if (arError.empty())
            {
                arError = std::string("cannot create the simulator's wake-up pipe: ") + std::strerror(errno);
            }
            Stop();
            return false;
        }
        mThread = std::thread([this] { ServeLoop(); });
        return true;
    }

    void ModbusSlaveSimulator::Stop()
    {
        if (mThread.joinable())
        {
            const char wByte = 0;
            (void)!write(mWakeFd[1], &wByte, 1);
            mThread.join();
        }
        FreeContext();
        for (int* wpFd : {&mWakeFd[0], &mWakeFd[1], &mSlaveFd, &mMasterFd})
        {
            if (*wpFd >= 0)
            {
                close(*wpFd);
                *wpFd = -1;
            }
        }
    }

    std::string ModbusSlaveSimulator::DevicePath() const { return mDevicePath; }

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
        std::lock_guard<std::mutex> wLock(mMutex);
        const bool wBroadcast = wTransaction.mSlave == MODBUS_BROADCAST_ADDRESS;
        bool wAnswer = !mSilent;
        bool wException = false;
        if (wTransaction.mFunction == MODBUS_FC_READ_HOLDING_REGISTERS)
        {
            const std::uint32_t wEnd = static_cast<std::uint32_t>(wTransaction.mAddress) + wTransaction.mCount;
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
        if (wException)
        {
            modbus_reply_exception(mpContext, apRequest, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        }
        else
        {
            // Broadcast writes land in the registers; libmodbus sends no reply to them.
            modbus_reply(mpContext, apRequest, aLength, mpMapping);
        }
    }
}
