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
            bool mAnswered; // a reply (data or exception) was sent
            bool mException;
        };

        // How the simulator garbles its replies to reads, to test a master against a bad line or device.
        enum eReplyFault
        {
            REPLY_NORMAL,
            REPLY_LATE,           // the reply after mDelayMs
            REPLY_STALE_FIRST,    // the reply sent before (to another request), then the reply, back to back
            REPLY_TWICE,          // the reply, mDelayMs of silence, the same reply again
            REPLY_GARBAGE_BEFORE, // noise bytes, then the reply, back to back
            REPLY_GARBAGE_AFTER,  // the reply, then noise bytes, back to back
            REPLY_HALF,           // the first half of the reply, then nothing
            REPLY_BYTE_BY_BYTE    // the reply one byte at a time, mDelayMs between bytes
        };

        struct sReplyFault
        {
            eReplyFault mKind = REPLY_NORMAL;
            int mRegister = -1; // reads that touch this register; -1 for every read
            int mDelayMs = 0;
            // Replies it garbles before the simulator answers normally again; 0 for no end.
            std::uint32_t mReplies = 1;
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
        // A symbolic link to DevicePath that keeps its name across DropLine and RestoreLine, as a
        // USB adapter's stable name does across unplugging; empty when it could not be made.
        std::string LinkPath() const;
        // Closes the simulator's end of the line, as an unplugged adapter: the master sees a
        // hang-up, and the device path and link lead nowhere until RestoreLine.
        void DropLine();
        // Opens a new pty pair behind LinkPath and serves again. Return value: as Start.
        bool RestoreLine(std::string& arError);

        // Replaces the fault in force; a sReplyFault{} ends it.
        void SetReplyFault(const sReplyFault& arFault);
        // Replies garbled since the simulator was made.
        std::uint64_t FaultedReplies() const;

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
        bool OpenLine(std::string& arError);
        void CloseLine();
        void StopServing();
        bool NewContext(std::string& arError);
        void FreeContext();
        void ServeLoop();
        void ServeOne(const std::uint8_t* apRequest, int aLength);
        // The bytes libmodbus sends as the reply, caught in a pipe; empty when it sends none.
        std::vector<std::uint8_t> CaptureReply(const std::uint8_t* apRequest, int aLength, bool aException);
        // Return value: false when a stop came first, or the line failed.
        bool SendReply(const std::vector<std::uint8_t>& arReply, const sReplyFault& arFault,
                       const std::vector<std::uint8_t>& arStale);
        bool WriteAll(const std::vector<std::uint8_t>& arBytes);
        bool Pause(int aMs);

        sRegisterMap mMap;
        int mMasterFd = -1;
        int mSlaveFd = -1; // kept open: the master side reads EIO while no slave side is open
        int mWakeFd[2] = {-1, -1};
        int mCaptureFd[2] = {-1, -1};
        std::string mDevicePath;
        std::string mLinkDirectory;
        std::string mLinkPath;
        _modbus* mpContext = nullptr;
        _modbus_mapping_t* mpMapping = nullptr;
        std::vector<bool> mDefined;

        mutable std::mutex mMutex;
        bool mSilent = false;
        bool mRecording = true;
        std::uint64_t mServed = 0;
        std::vector<sTransaction> mTransactions;
        sReplyFault mFault;
        std::uint32_t mFaultLeft = 0;
        std::uint64_t mFaulted = 0;
        std::vector<std::uint8_t> mLastReply; // used by the serving thread only
        std::thread mThread;
    };
} // namespace StandIn
