// The stand-in's value classes: raw data, system data, configuration records, settings, units.
#include <chrono>
#include <cmath>
#include <map>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/FieldbusSettings.h"
#include "StandInBackend.h"
#include "StandInObjects.h"
#include "StandInState.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ConfigurationModule
{
    // The scaling defaults are neutral: resolution 1.0 and offset 0.0 leave a value as it is.
    // mConfigured starts false, so a default record can be told from one that was filled in.
    sServiceConfigType::sServiceConfigType()
        : mConfigured(false), mId(0), mType(eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD), mProductId(0), mConfigurable(false),
          mAccessConfigured(false), mAddress(0), mLength(0), mFormatId(VALUE_FORMAT_U16), mPriority(0), mResolution(1.0),
          mOffset(0.0), mUnitId(1), mGroupId(0), mHasValueNotAvailable(false), mValueNotAvailable(0.0), mValueMask(0),
          mValueRank(0), mLittleEndian(false)
    {
    }

    sSettingConfigType::sSettingConfigType()
        : mConfigured(false), mId(0), mType(eRequestType::REQUEST_TYPE_READ_DATA_LONG_TIME_ADD), mProductId(0), mAddress(0),
          mLength(0), mGroupId(0), mFormatId(VALUE_FORMAT_U16), mResolution(1.0), mValue(), mValueMask(0), mValueRank(0),
          mHasValueNotAvailable(false), mValueNotAvailable(0.0)
    {
    }
} // namespace ConfigurationModule

namespace CoreModule
{
    namespace
    {
        // Milliseconds since the epoch of the system clock. This is wall time, so it can jump when
        // the clock is set and two stamps need not be in order.
        RawData::TimeStampType Now()
        {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        }
    } // namespace

    // A fresh object reports an error status and time 0. The setters of a value stamp the time but
    // leave the status alone, so it has to be set separately.
    RawData::RawData()
        : mStatus(RAW_DATA_STATUS_ERROR), mChannelId(0), mId(0), mUnit(1), mResolution(1.0), mOffset(0.0), mRawBytes(),
          mValue(0.0), mStringValue(), mTimeStamp(0)
    {
    }

    void RawData::SetSystemId(std::uint16_t aChannelId, std::uint16_t aId)
    {
        mChannelId = aChannelId;
        mId = aId;
    }

    void RawData::SetUnit(int aUnit)
    {
        mUnit = aUnit;
    }
    void RawData::SetResolution(double aResolution)
    {
        mResolution = aResolution;
    }
    double RawData::GetResolution() const
    {
        return mResolution;
    }
    void RawData::SetOffset(double aOffset)
    {
        mOffset = aOffset;
    }
    void RawData::SetRawBytes(const UndecodedRawDataType& arBytes)
    {
        mRawBytes = arBytes;
    }
    RawData::UndecodedRawDataType RawData::GetRawBytes() const
    {
        return mRawBytes;
    }

    // Stores the value as given: mResolution and mOffset are carried along but not applied here.
    // The text value keeps its former content.
    void RawData::SetValue(double aValue)
    {
        mValue = aValue;
        mTimeStamp = Now();
    }

    // The counterpart for text. The number is not parsed from it, so GetValue still returns the
    // earlier number, or 0.0 if there was none.
    void RawData::SetValue(const std::string& arValue)
    {
        mStringValue = arValue;
        mTimeStamp = Now();
    }

    double RawData::GetValue() const
    {
        return mValue;
    }
    std::string RawData::GetStringValue() const
    {
        return mStringValue;
    }
    RawData::TimeStampType RawData::GetTimeStamp() const
    {
        return mTimeStamp;
    }

    // Every system datum is the stand-in's recording one: only it can be created.
    SystemData::SystemData(std::uint16_t aIdentifier, ConfigurationModule::eValueFormatType aFormat)
        : mIdentifier(aIdentifier), mFormat(aFormat)
    {
    }

    // Only raises a flag and returns at once; nothing blocks here. The mutex and the flag live in
    // the derived class, hence the unchecked downcast.
    void SystemData::WaitInitialValue()
    {
        StandIn::SystemData& wrSelf = static_cast<StandIn::SystemData&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        wrSelf.mWaitingInitialValue = true;
    }

    // Each call counts, even when WaitInitialValue was not called before, so repeated
    // notifications can be seen through GetInitialValueNotifications.
    void SystemData::NotifyInitialValueSet()
    {
        StandIn::SystemData& wrSelf = static_cast<StandIn::SystemData&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        wrSelf.mWaitingInitialValue = false;
        ++wrSelf.mInitialValueNotifications;
    }

    namespace
    {
        // Keeps the update (all of them while recording, else the latest only), then tells the
        // observer, with no lock held.
        void TakeUpdate(const StandIn::SystemData& arData, std::mutex& arMutex,
                        std::vector<StandIn::SystemData::sUpdate>& arUpdates, StandIn::SystemData::sUpdate aUpdate)
        {
            {
                // This block ends before the state's mutex is taken, so the two mutexes are not
                // held together.
                std::lock_guard<std::mutex> wLock(arMutex);
                // Clearing before the push leaves exactly one entry. After recording is switched
                // off, older entries therefore stay until the next update arrives.
                if (!StandIn::IsRecording())
                {
                    arUpdates.clear();
                }
                arUpdates.push_back(aUpdate);
            }
            StandIn::SystemDataObserver wObserver;
            {
                // The observer is copied under the lock and called after it is released. It may
                // thus replace itself through SetSystemDataObserver without locking the same mutex
                // twice. A call already under way on another thread can still reach the old
                // observer after a replacement.
                StandIn::State& wState = StandIn::GetState();
                std::lock_guard<std::mutex> wLock(wState.mMutex);
                wObserver = wState.mSystemDataObserver;
            }
            if (wObserver)
            {
                wObserver(arData, aUpdate);
            }
        }
    } // namespace

    void SystemData::UpdateValue(int aStatus, double aValue, RawData::TimeStampType aTimeStamp)
    {
        StandIn::SystemData& wrSelf = static_cast<StandIn::SystemData&>(*this);
        // The fourth field tells the two kinds of update apart: false means that the number counts
        // and the text is empty.
        TakeUpdate(wrSelf, wrSelf.mMutex, wrSelf.mUpdates, {aStatus, aValue, std::string(), false, aTimeStamp});
    }

    void SystemData::UpdateStringValue(int aStatus, const std::string& arValue, RawData::TimeStampType aTimeStamp)
    {
        StandIn::SystemData& wrSelf = static_cast<StandIn::SystemData&>(*this);
        // Here the flag is true and the number is a filler 0.0, not a measured zero.
        TakeUpdate(wrSelf, wrSelf.mMutex, wrSelf.mUpdates, {aStatus, 0.0, arValue, true, aTimeStamp});
    }
} // namespace CoreModule

namespace ExtensionModule
{
    FieldbusSettings::FieldbusSettings(int aId, const std::string& arName) : mId(aId), mName(arName) {}
    std::string FieldbusSettings::GetName() const
    {
        return mName;
    }
} // namespace ExtensionModule

namespace StandIn
{
    SystemData::SystemData(std::uint16_t aIdentifier, ConfigurationModule::eValueFormatType aFormat)
        : CoreModule::SystemData(aIdentifier, aFormat), mWaitingInitialValue(false), mInitialValueNotifications(0)
    {
    }

    // Hands out a copy, so the caller can walk through it while other threads add updates.
    std::vector<SystemData::sUpdate> SystemData::GetUpdates() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mUpdates;
    }

    bool SystemData::IsWaitingInitialValue() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mWaitingInitialValue;
    }

    int SystemData::GetInitialValueNotifications() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mInitialValueNotifications;
    }

    namespace
    {
        // A pointer to a protected member, formed in a class built on the owner, reaches that
        // member in every object of the owner's class: how the backend reads what plug-ins have no
        // getter for.
        struct RawDataFields : CoreModule::RawData
        {
            // Though named through RawDataFields, the expression has the type of a pointer to a
            // member of RawData, because the member is declared there. That is why UnitOf can
            // apply it to a plain RawData without a cast.
            static constexpr auto scUnit = &RawDataFields::mUnit;
            static constexpr auto scOffset = &RawDataFields::mOffset;
        };

        struct FieldbusSettingsFields : ExtensionModule::FieldbusSettings
        {
            static constexpr auto scId = &FieldbusSettingsFields::mId;
        };
    } // namespace

    int UnitOf(const CoreModule::RawData& arData)
    {
        return arData.*RawDataFields::scUnit;
    }
    double OffsetOf(const CoreModule::RawData& arData)
    {
        return arData.*RawDataFields::scOffset;
    }
    int IdOf(const ExtensionModule::FieldbusSettings& arSettings)
    {
        return arSettings.*FieldbusSettingsFields::scId;
    }
} // namespace StandIn

namespace SystemReferentialModule
{
    namespace
    {
        // value in the unit = value in the quantity's system unit * mFactor + mOffset
        struct sUnit
        {
            // Names the quantity's base unit and so decides what can be converted into what. The
            // row of a base unit names itself, with factor 1.0 and offset 0.0.
            int mSystemUnit;
            double mFactor;
            double mOffset;
        };

        // Built once, on the first call, and constant from then on, so readers need no lock. A new
        // row needs a factor other than zero, since ConvertUnit divides by it.
        const std::map<int, sUnit>& Units()
        {
            static const std::map<int, sUnit> scUnits = {
                {111, {111, 1.0, 0.0}},      // degree Celsius (system unit of temperatures)
                {112, {111, 1.8, 32.0}},     // degree Fahrenheit
                {113, {111, 1.0, 273.15}},   // kelvin
                {200, {200, 1.0, 0.0}},      // watt hour (system unit of energy)
                {201, {200, 0.001, 0.0}},    // kilowatt hour
                {202, {200, 0.000001, 0.0}}, // megawatt hour
                {300, {300, 1.0, 0.0}},      // cubic metre (system unit of volume)
                {301, {300, 1000.0, 0.0}},   // litre
            };
            return scUnits;
        }
    } // namespace

    // Converts in two steps through the system unit, so each unit needs one row rather than one
    // for each pair. From 112 to 113, 212 becomes (212 - 32) / 1.8 = 100, then 100 * 1.0 + 273.15
    // = 373.15.
    double SystemUnitManagement::ConvertUnit(int aFromUnit, int aToUnit, double aValue)
    {
        // Equal units skip the arithmetic, which avoids rounding and also covers identifiers that
        // are not in the table.
        if (aFromUnit == aToUnit)
        {
            return aValue;
        }
        const auto& wUnits = Units();
        auto wFrom = wUnits.find(aFromUnit);
        auto wTo = wUnits.find(aToUnit);
        // Both end checks must come before the comparison, as an end iterator cannot be
        // dereferenced. An unknown unit, or two units of different quantities such as 111 and 200,
        // gives the value back unchanged.
        if (wFrom == wUnits.end() || wTo == wUnits.end() || wFrom->second.mSystemUnit != wTo->second.mSystemUnit)
        {
            return aValue;
        }
        // Undoes the formula given at sUnit: the offset is taken off first, then the factor is
        // divided out.
        const double wSystemValue = (aValue - wFrom->second.mOffset) / wFrom->second.mFactor;
        return wSystemValue * wTo->second.mFactor + wTo->second.mOffset;
    }

    // The second half of ConvertUnit alone. For unit 201, 1500 becomes 1.5; for unit 112, 100
    // becomes 100 * 1.8 + 32 = 212. An unknown unit leaves the value as it is.
    double SystemUnitManagement::ConvertFromSystemUnit(int aUnit, double aValue)
    {
        const auto& wUnits = Units();
        auto wUnit = wUnits.find(aUnit);
        if (wUnit == wUnits.end())
        {
            return aValue;
        }
        return aValue * wUnit->second.mFactor + wUnit->second.mOffset;
    }
} // namespace SystemReferentialModule
