// The backend's record carrying one value between driver, plug-in and data model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UtilitiesModule/BackendApi.h"

namespace CoreModule
{
    enum eRawDataStatus
    {
        RAW_DATA_STATUS_VALID = 1,
        RAW_DATA_STATUS_NOT_AVAILABLE = 2,
        RAW_DATA_STATUS_TIMEOUT = 3,
        RAW_DATA_STATUS_ERROR = 4
    };
    // Fixed numbers: the backend is built against them.
    static_assert(RAW_DATA_STATUS_VALID == 1 && RAW_DATA_STATUS_NOT_AVAILABLE == 2);
    static_assert(RAW_DATA_STATUS_TIMEOUT == 3 && RAW_DATA_STATUS_ERROR == 4);

    // Plug-ins create and copy raw data, so the data members below are the layout every plug-in
    // compiles in; the inline accessors read mStatus, mChannelId and mId there. They are
    // protected so that the backend's own classes can read what plug-ins have no getter for.
    class OVEL_BACKEND_API RawData
    {
    public:
        using UndecodedRawDataType = std::vector<std::uint8_t>;
        // Milliseconds since the epoch; 64 bits on every target.
        using TimeStampType = std::int64_t;

        RawData();

        void SetSystemId(std::uint16_t aChannelId, std::uint16_t aId);
        std::uint16_t GetChannel() const { return mChannelId; }
        std::uint16_t GetIdentifier() const { return mId; }

        int GetStatus() const { return mStatus; }
        void SetStatus(int aStatus) { mStatus = aStatus; }

        void SetUnit(int aUnit);
        void SetResolution(double aResolution);
        double GetResolution() const;
        void SetOffset(double aOffset);

        // Replaces the bytes as a whole.
        void SetRawBytes(const UndecodedRawDataType& arBytes);
        UndecodedRawDataType GetRawBytes() const;

        // Both setters stamp the current time.
        void SetValue(double aValue);
        void SetValue(const std::string& arValue);
        double GetValue() const;
        std::string GetStringValue() const;
        TimeStampType GetTimeStamp() const;

    protected:
        int mStatus;
        std::uint16_t mChannelId;
        std::uint16_t mId;
        int mUnit;
        double mResolution;
        double mOffset;
        UndecodedRawDataType mRawBytes;
        double mValue;
        std::string mStringValue;
        TimeStampType mTimeStamp;
    };
} // namespace CoreModule
