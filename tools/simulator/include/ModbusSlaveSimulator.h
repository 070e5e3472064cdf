// A simulated Modbus RTU slave on libmodbus, behind a pseudo-terminal pair it creates itself.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RegisterMap.h"

struct _modbus;
struct _modbus_mapping_t;

namespace StandIn
{
    class ModbusSlaveSimulator
    {
    public:
        // One request the simulator received.
        struct sTransaction
        {
            int mSlave;
            int mFunction;
            std::uint16_t mAddress;
            std::uint16_t mCount;
            bool mAnswered;  // a reply (data or exception) was sent
            bool mException;
        };

        explicit ModbusSlaveSimulator(sRegisterMap aMap);
        ~ModbusSlaveSimulator();
        ModbusSlaveSimulator(const ModbusSlaveSimulator&) = delete;
        ModbusSlaveSimulator& operator=(const ModbusSlaveSimulator&) = delete;

        // Creates the pseudo-terminal pair and starts serving. Return value: true when serving;
        // otherwise false with a one-line reason in arError.
        bool Start(std::string& arError);
        void Stop();
        // The device a Modbus master opens to reach this slave (the pty's slave side).
        std::string DevicePath() const;

        // A silent slave receives every request and answers none, as a device that stopped answering.
        void SetSilent(bool aSilent);
        void SetUnanswered(std::uint16_t aRegister, bool aUnanswered);
        void SetRegister(std::uint16_t aRegister, std::uint16_t aValue);
        // Return value: the register's value, also one written by a broadcast; 0 when never set.
        std::uint16_t GetRegister(std::uint16_t aRegister) const;

        // Requests answered with data or an exception.
        std::uint64_t ServedCount() const;
        // Whether every request is kept for Transactions (the default); a long run that only
        // counts turns it off, as the kept requests grow without bound.
        void SetRecording(bool aRecording);
        std::vector<sTransaction> Transactions() const;
        void ClearTransactions();

    private:
        bool NewContext(std::string& arError);
        void FreeContext();
        void ServeLoop();
        void ServeOne(const std::uint8_t* apRequest, int aLength);

        sRegisterMap mMap;
        int mMasterFd = -1;
        int mSlaveFd = -1; // kept open: the master side reads EIO while no slave side is open
        int mWakeFd[2] = {-1, -1};
        std::string mDevicePath;
        _modbus* mpContext = nullptr;
        _modbus_mapping_t* mpMapping = nullptr;
        std::vector<bool> mDefined;

        mutable std::mutex mMutex;
        bool mSilent = false;
        bool mRecording = true;
        std::uint64_t mServed = 0;
        std::vector<sTransaction> mTransactions;
        std::thread mThread;
    };
}
