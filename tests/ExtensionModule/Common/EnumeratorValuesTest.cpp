// Enumerator values that cross the boundary to the backend and its drivers as numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "ExtensionModule/Common/ModbusContainer.h"
#include "ExtensionModule/ExtensionModuleToolbox.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ExtensionModule/ILocalIoDriver.h"
#include "ExtensionModule/IStatisticRecord.h"
#include "LoggingModule/LoggerManager.h"
#include "SystemReferentialModule/SystemUnitManagement.h"

using namespace ExtensionModule;
using ConfigurationModule::eRequestType;

namespace
{
    // The three scoped enumerations sit on a signed 32-bit integer and never convert by themselves.
    template <typename tEnum>
    constexpr bool IsScopedInt32()
    {
        // A scoped enumeration has no implicit conversion to int, so the second condition tells it
        // from a plain one. The third fixes both width and sign, which a driver built separately
        // depends on when it reads the number.
        return std::is_enum<tEnum>::value && !std::is_convertible<tEnum, int>::value &&
               std::is_same<std::underlying_type_t<tEnum>, std::int32_t>::value;
    }
    // Checked while compiling, so a changed underlying type stops the build before a single test
    // runs.
    static_assert(IsScopedInt32<eFieldbusErrorType>(), "eFieldbusErrorType");
    static_assert(IsScopedInt32<eLocalIoType>(), "eLocalIoType");
    static_assert(IsScopedInt32<eRequestType>(), "eRequestType");
    // The plain ones are written into request parameters and compared as numbers.
    static_assert(std::is_convertible<eModbusContainerRequestType, int>::value, "plain");
    // Implicit conversion is what lets these enumerators be used as numbers without a cast.
    // Turning one into an enum class would break such uses, and this line reports it by name.
    static_assert(std::is_convertible<eModbusRequestParameterType, int>::value, "plain");
    static_assert(std::is_convertible<ConfigurationModule::eValueFormatType, int>::value, "plain");
    // A plain enumeration without a fixed underlying type leaves its size to the compiler, so the
    // four bytes are checked rather than taken for granted.
    static_assert(sizeof(eModbusContainerRequestType) == 4 && sizeof(ConfigurationModule::eValueFormatType) == 4, "32-bit");

    // One row of the table. Both numbers are long long so that enumerators of different
    // enumerations fit one type and compare without sign trouble.
    struct sValue
    {
        const char* mName;
        long long mActual;
        long long mExpected;
    };

// A macro because the row needs the enumerator's spelling as well as its value:
// OVEL_VALUE(MODBUS_REQ_REMOVE, 10) gives the text "MODBUS_REQ_REMOVE", the enumerator cast to
// long long, and 10. The explicit cast is needed for the scoped enumerations and harmless for the
// plain ones.
#define OVEL_VALUE(aEnumerator, aExpected) sValue{#aEnumerator, static_cast<long long>(aEnumerator), aExpected}

    // The values a driver, the backend or a stored configuration relies on; each enumeration's
    // last value is listed so that an insertion in the middle shows.
    const sValue gscValues[] = {
        OVEL_VALUE(MODBUS_REQ_DATA_CYCLIC_READ, 2),
        OVEL_VALUE(MODBUS_REQ_DATA_LONG_TIME_READ, 3),
        OVEL_VALUE(MODBUS_REQ_REMOVE, 10),
        OVEL_VALUE(MODBUS_REQ_BROADCAST_TIME_SYNC, 11),
        OVEL_VALUE(MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC, 12),
        OVEL_VALUE(MODBUS_REQ_PARAM_SLAVE_ADDRESS, 1),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_ADDRESS, 2),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_FORMAT, 3),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_LENGTH, 4),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, 7),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_PRIORITY, 8),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_GROUP_ID, 9),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL, 10),
        OVEL_VALUE(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, 11),
        OVEL_VALUE(MODBUS_REQ_PARAM_MASK, 14),
        OVEL_VALUE(MODBUS_REQ_PARAM_RANK, 15),
        OVEL_VALUE(eFieldbusErrorType::NO_ERROR, 0),
        OVEL_VALUE(eFieldbusErrorType::TIMEOUT_ERROR, 6),
        OVEL_VALUE(eFieldbusErrorType::BAD_PARAMETERS, 10),
        OVEL_VALUE(eFieldbusErrorType::NOT_SUPPORTED, 13),
        OVEL_VALUE(eLocalIoType::LOCALIO_NONE, 0),
        OVEL_VALUE(eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1, 1),
        OVEL_VALUE(eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2, 2),
        OVEL_VALUE(eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1, 3),
        OVEL_VALUE(eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2, 4),
        OVEL_VALUE(eLocalIoType::LOCALIO_ANALOG_INPUT1, 5),
        OVEL_VALUE(eLocalIoType::LOCALIO_ANALOG_INPUT2, 6),
        OVEL_VALUE(eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL, 7),
        OVEL_VALUE(eLocalIoType::LOCALIO_TEMPERATURE_PT100, 8),
        OVEL_VALUE(eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD, 2),
        OVEL_VALUE(eRequestType::REQUEST_TYPE_REMOVE, 7),
        OVEL_VALUE(ConfigurationModule::VALUE_FORMAT_U16, 2),
        OVEL_VALUE(ConfigurationModule::VALUE_FORMAT_STRING, 8),
        OVEL_VALUE(ConfigurationModule::VALUE_FORMAT_IEE754_32, 9),
        OVEL_VALUE(ConfigurationModule::VALUE_FORMAT_VERSION, 13),
        OVEL_VALUE(ConfigurationModule::VALUE_FORMAT_BINARY, 14),
        OVEL_VALUE(CoreModule::RAW_DATA_STATUS_VALID, 1),
        OVEL_VALUE(CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE, 2),
        OVEL_VALUE(CoreModule::RAW_DATA_STATUS_TIMEOUT, 3),
        OVEL_VALUE(CoreModule::RAW_DATA_STATUS_ERROR, 4),
        OVEL_VALUE(SystemReferentialModule::SYSTEM_UNIT_NONE, 1),
        OVEL_VALUE(SystemReferentialModule::SYSTEM_UNIT_TEMPERATURE, 111),
        OVEL_VALUE(LoggingModule::LOG_MODULE_EXTENSION, 7),
        OVEL_VALUE(LoggingModule::LOG_MODULE_PRODUCT, 9),
        OVEL_VALUE(IFieldbusDriver::ASYNCHRONOUS, 1),
        OVEL_VALUE(DIRECT_WRITE_REGISTER, 1),
        OVEL_VALUE(STATS_ALL_VALUES, 17),
    };

#undef OVEL_VALUE

    TEST(EnumeratorValues, FixedNumbers)
    {
        // EXPECT_EQ lets the loop go on after a mismatch. An enumerator inserted in the middle
        // shifts those after it that have no explicit value, and one run then names each listed
        // one that moved.
        for (const sValue& wValue : gscValues)
        {
            EXPECT_EQ(wValue.mActual, wValue.mExpected) << wValue.mName;
        }
    }

    // Guards a conversion by cast: a cyclic read is 2 on both sides, so the number can be carried
    // over as it is. Removal is left out because its numbers differ, REQUEST_TYPE_REMOVE being 7
    // and MODBUS_REQ_REMOVE 10, so a new type belongs in the list only if both sides share its
    // number.
    TEST(EnumeratorValues, ServiceRequestTypesMapOntoContainerRequestTypesByNumber)
    {
        // A service request takes its container type from its configured type by number.
        const std::pair<eRequestType, eModbusContainerRequestType> wPairs[] = {
            {eRequestType::REQUEST_TYPE_READ_DIAG, MODBUS_REQ_DIAG_READ},
            {eRequestType::REQUEST_TYPE_READ_IDENTIFICATION, MODBUS_REQ_IDENT_READ},
            {eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD, MODBUS_REQ_DATA_CYCLIC_READ},
            {eRequestType::REQUEST_TYPE_READ_DATA_LONG_TIME_ADD, MODBUS_REQ_DATA_LONG_TIME_READ},
            {eRequestType::REQUEST_TYPE_READ_DATA_INSTANTANEOUS, MODBUS_REQ_DATA_INSTANTANEOUS_READ},
            {eRequestType::REQUEST_TYPE_WRITE_DATA, MODBUS_REQ_DATA_INSTANTANEOUS_WRITE},
            {eRequestType::REQUEST_TYPE_WRITE_TIME, MODBUS_REQ_TIME_WRITE},
        };
        for (const auto& wPair : wPairs)
        {
            // Both sides are cast because a scoped enumerator does not compare with a plain one.
            // The message prints the container's number, which identifies the failing pair.
            EXPECT_EQ(static_cast<int>(wPair.first), static_cast<int>(wPair.second)) << static_cast<int>(wPair.second);
        }
    }
}
