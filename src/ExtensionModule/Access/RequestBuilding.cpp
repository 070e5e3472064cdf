// Request building: parameters as locale-independent decimal texts.
#include "ExtensionModule/Access/RequestBuilding.h"

#include "CoreModule/RawData.h"
#include "ExtensionModule/Access/NumberText.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace RequestBuilding
    {
        namespace
        {
            // Mask, rank and not-available value go out only when the configuration sets them, in this order.
            template <typename Settings> void AddValueSelection(ModbusContainer& arContainer, const Settings& arSettings)
            {
                // A mask of 0 is left out altogether rather than sent as "0"; the rank below
                // follows the same rule.
                if (arSettings.mValueMask > 0)
                {
                    arContainer.AddRequestParameter(MODBUS_REQ_PARAM_MASK, NumberText::Decimal(arSettings.mValueMask));
                }
                if (arSettings.mValueRank > 0)
                {
                    arContainer.AddRequestParameter(MODBUS_REQ_PARAM_RANK, NumberText::Decimal(arSettings.mValueRank));
                }
                // The flag decides here, not the value, so a not-available value of 0 still goes
                // out.
                if (arSettings.mHasValueNotAvailable)
                {
                    arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL,
                                                    NumberText::Fixed(arSettings.mValueNotAvailable));
                }
            }

            std::string AsInt(int aValue)
            {
                return NumberText::Decimal(aValue);
            }
        } // namespace

        // Checks the number against the span of request types before casting it. On false arType
        // keeps what the caller put in it, so the result must be tested before arType is used.
        bool ServiceRequestType(const ConfigurationModule::sServiceConfigType& arSettings, eModbusContainerRequestType& arType)
        {
            const std::int32_t wTypeNumber = static_cast<std::int32_t>(arSettings.mType);
            // Both bounds are accepted: the first and the last type of the span are valid. The
            // cast below relies on this check, as it tests nothing itself.
            if (wTypeNumber < static_cast<std::int32_t>(MODBUS_REQ_DIAG_READ) ||
                wTypeNumber > static_cast<std::int32_t>(MODBUS_REQ_TIME_WRITE))
            {
                return false;
            }
            arType = static_cast<eModbusContainerRequestType>(wTypeNumber);
            return true;
        }

        // AddRequest calls this on a container it has just created and has not handed on yet,
        // which is why the parameters and the stamp can be written without a lock.
        void FillServiceRequest(ModbusContainer& arContainer, const ConfigurationModule::sServiceConfigType& arSettings,
                                std::uint16_t aChannelId, std::uint16_t aServiceId, const std::string& arSlaveAddress)
        {
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, arSlaveAddress);
            // Length and address go out together or not at all; the other parameters do not depend
            // on this flag.
            if (arSettings.mAccessConfigured)
            {
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, AsInt(arSettings.mLength));
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, AsInt(arSettings.mAddress));
            }
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, AsInt(arSettings.mPriority));
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, AsInt(static_cast<int>(arSettings.mFormatId)));
            // Group 0 means no group: the parameter is then absent, not "0".
            if (arSettings.mGroupId > 0)
            {
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_GROUP_ID, AsInt(arSettings.mGroupId));
            }
            AddValueSelection(arContainer, arSettings);
            // Sent in both cases, as "1" or "0", unlike the optional parameters above.
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, AsInt(arSettings.mLittleEndian ? 1 : 0));

            CoreModule::RawData& wrData = arContainer.GetTheContainerRawData();
            wrData.SetUnit(arSettings.mUnitId);
            wrData.SetResolution(arSettings.mResolution);
            // The request table indexes filed containers by this stamp, as channel * 65536 +
            // identifier: channel 2 with identifier 5 gives 131077. It must be set before the
            // container is filed and stay the same while it is, or unfiling looks under another
            // key and leaves a stale entry behind.
            wrData.SetSystemId(aChannelId, aServiceId);
            wrData.SetOffset(arSettings.mOffset);
        }

        void FillSettingRequest(ModbusContainer& arContainer, const ConfigurationModule::sSettingConfigType& arSettings,
                                std::uint16_t aChannelId, std::uint16_t aSettingId, const std::string& arSlaveAddress)
        {
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, arSlaveAddress);
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, AsInt(arSettings.mAddress));
            // GroupSchedule compares this text with the cycles of the other members, so a group
            // made only of settings is read every 600 s, and a member with a shorter cycle speeds
            // it up.
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600");
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, AsInt(arSettings.mLength));
            if (arSettings.mGroupId > 0)
            {
                arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_GROUP_ID, AsInt(arSettings.mGroupId));
            }
            arContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, AsInt(static_cast<int>(arSettings.mFormatId)));
            AddValueSelection(arContainer, arSettings);

            CoreModule::RawData& wrData = arContainer.GetTheContainerRawData();
            wrData.SetUnit(SystemReferentialModule::SYSTEM_UNIT_NONE);
            wrData.SetResolution(arSettings.mResolution);
            wrData.SetSystemId(aChannelId, aSettingId);
        }

        // One pass over the members, which must not be null. An empty list gives a long-time read
        // without a cycle.
        sGroupSchedule GroupSchedule(const std::list<ModbusContainer*>& arMembers)
        {
            sGroupSchedule wSchedule;
            // The struct starts out as a cyclic read, so the type has to be set here; otherwise
            // each group would come out cyclic.
            wSchedule.mType = MODBUS_REQ_DATA_LONG_TIME_READ;
            bool wShortestIsNumber = false;
            std::int64_t wShortest = 0;
            for (const ModbusContainer* wpMember : arMembers)
            {
                if (wpMember->GetContainerRequestType() == MODBUS_REQ_DATA_CYCLIC_READ)
                {
                    // A fresh schedule is cyclic and has no cycle, which also drops any cycle
                    // gathered from earlier members.
                    return sGroupSchedule();
                }
                std::string wCycle;
                if (!wpMember->GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wCycle))
                {
                    continue;
                }
                // A cycle that is no number is taken only while no member carries one that is.
                std::int64_t wSeconds = 0;
                const bool wIsNumber = NumberText::ParseInteger(wCycle, wSeconds);
                // The first cycle found is taken whatever it holds; after that only a number
                // replaces it, and only if the one held is no number or is larger. With "abc",
                // "600", "60" the schedule goes from "abc" to "600" to "60". Equal cycles keep the
                // earlier text.
                if (!wSchedule.mHasCycle || (wIsNumber && (!wShortestIsNumber || wSeconds < wShortest)))
                {
                    wSchedule.mHasCycle = true;
                    wSchedule.mCycle = wCycle;
                    wShortestIsNumber = wIsNumber;
                    wShortest = wSeconds;
                }
            }
            return wSchedule;
        }

        sGroupSchedule ScheduleOf(const ModbusContainer& arGroupContainer)
        {
            sGroupSchedule wSchedule;
            wSchedule.mType = arGroupContainer.GetContainerRequestType();
            // One call fills the cycle text and tells whether there is one, so mCycle counts only
            // when mHasCycle is true.
            wSchedule.mHasCycle =
                arGroupContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wSchedule.mCycle);
            return wSchedule;
        }

        // The comparison is strict: equal schedules give false in both directions.
        bool ReadsMoreOften(const sGroupSchedule& arWanted, const sGroupSchedule& arCurrent)
        {
            // Nothing reads more often than a cyclic read, so a current one is never beaten.
            if (arCurrent.mType != MODBUS_REQ_DATA_LONG_TIME_READ)
            {
                return false;
            }
            if (arWanted.mType == MODBUS_REQ_DATA_CYCLIC_READ)
            {
                return true;
            }
            // Two long-time reads: only two cycle times that are numbers compare.
            std::int64_t wWanted = 0;
            std::int64_t wCurrent = 0;
            // "60" against a current "600" gives true, "600" against "600" false. A missing or
            // unreadable cycle on either side also gives false, so the current schedule then
            // stands.
            return arWanted.mHasCycle && arCurrent.mHasCycle && NumberText::ParseInteger(arWanted.mCycle, wWanted) &&
                   NumberText::ParseInteger(arCurrent.mCycle, wCurrent) && wWanted < wCurrent;
        }

        // Writes no stamp, format or group identifier, unlike the service and setting requests:
        // GetContainerId skips block reads when it searches by channel and identifier.
        void FillGroupRequest(ModbusContainer& arGroupContainer, const ConfigurationModule::sGroupConfigType& arGroup,
                              const std::string& arSlaveAddress, const sGroupSchedule& arSchedule)
        {
            arGroupContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, arSlaveAddress);
            arGroupContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_ADDRESS, AsInt(arGroup.mAddress));
            arGroupContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, AsInt(arGroup.mLength));
            // Fixed for the block, whatever priorities the members carry.
            arGroupContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_PRIORITY, "2");
            // A cycle left in a cyclic schedule is ignored.
            if (arSchedule.mType == MODBUS_REQ_DATA_LONG_TIME_READ && arSchedule.mHasCycle)
            {
                arGroupContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, arSchedule.mCycle);
            }
        }
    } // namespace RequestBuilding
} // namespace ExtensionModule
