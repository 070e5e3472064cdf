// Configuration records exchanged by value between the backend and the plug-ins.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "UtilitiesModule/BackendApi.h"

namespace ConfigurationModule
{
    // Communication settings of a product; the plug-ins read only "address".
    using DictionnaryType = std::map<std::string, std::string>;

    enum class eRequestType : std::int32_t
    {
        REQUEST_TYPE_READ_DIAG = 0,
        REQUEST_TYPE_READ_IDENTIFICATION = 1,
        REQUEST_TYPE_READ_DATA_CYCLIC_ADD = 2,
        REQUEST_TYPE_READ_DATA_LONG_TIME_ADD = 3,
        REQUEST_TYPE_READ_DATA_INSTANTANEOUS = 4,
        REQUEST_TYPE_WRITE_DATA = 5,
        REQUEST_TYPE_WRITE_TIME = 6,
        REQUEST_TYPE_REMOVE = 7
    };
    // Fixed numbers: stored configurations hold them; 0 to 6 are also those of the Modbus request types.
    static_assert(static_cast<int>(eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD) == 2);
    static_assert(static_cast<int>(eRequestType::REQUEST_TYPE_REMOVE) == 7);

    enum eValueFormatType
    {
        VALUE_FORMAT_UNKNOWN = 0,
        VALUE_FORMAT_DCHAR = 1,
        VALUE_FORMAT_U16 = 2,
        VALUE_FORMAT_S16 = 3,
        VALUE_FORMAT_U32 = 4,
        VALUE_FORMAT_S32 = 5,
        VALUE_FORMAT_U64 = 6,
        VALUE_FORMAT_S64 = 7,
        VALUE_FORMAT_STRING = 8,
        VALUE_FORMAT_IEE754_32 = 9,
        VALUE_FORMAT_IEE754_64 = 10,
        VALUE_FORMAT_U8 = 11,
        VALUE_FORMAT_S8 = 12,
        VALUE_FORMAT_VERSION = 13,
        VALUE_FORMAT_BINARY = 14
    };
    // Fixed numbers, also written into Modbus requests; 32 bits in the records the backend lays out.
    static_assert(VALUE_FORMAT_U16 == 2 && VALUE_FORMAT_STRING == 8 && VALUE_FORMAT_IEE754_32 == 9);
    static_assert(VALUE_FORMAT_VERSION == 13 && VALUE_FORMAT_BINARY == 14);
    static_assert(sizeof(eValueFormatType) == 4);

    // One register group: a run of registers read in one block.
    struct sGroupConfigType
    {
        std::uint16_t mId = 0;
        std::uint16_t mAddress = 0;
        std::uint16_t mLength = 0;
    };

    using GroupsConfigMap = std::map<std::uint16_t, sGroupConfigType>;

    struct OVEL_BACKEND_API sServiceConfigType
    {
        sServiceConfigType(); // defined by the backend

        bool mConfigured;
        std::uint16_t mId;
        eRequestType mType;
        std::int32_t mProductId;
        bool mConfigurable;
        bool mAccessConfigured;
        std::uint16_t mAddress;
        std::uint16_t mLength;
        eValueFormatType mFormatId;
        std::uint16_t mPriority;
        double mResolution;
        double mOffset;
        std::uint16_t mUnitId;
        std::int16_t mGroupId;
        bool mHasValueNotAvailable;
        double mValueNotAvailable;
        std::int64_t mValueMask;
        std::int64_t mValueRank;
        bool mLittleEndian;
    };

    struct OVEL_BACKEND_API sSettingConfigType
    {
        sSettingConfigType(); // defined by the backend

        bool mConfigured;
        std::uint16_t mId;
        eRequestType mType;
        std::int32_t mProductId;
        std::uint16_t mAddress;
        std::uint16_t mLength;
        std::int16_t mGroupId;
        eValueFormatType mFormatId;
        double mResolution;
        std::string mValue;
        std::int64_t mValueMask;
        std::int64_t mValueRank;
        bool mHasValueNotAvailable;
        double mValueNotAvailable;
    };

    // Used only by backend operations that no plug-in calls.
    struct sServiceSettingType
    {
        bool mConfigurable = false;
        int mUnit = 1;
        double mResolution = 1.0;
        double mOffset = 0.0;
    };
} // namespace ConfigurationModule
