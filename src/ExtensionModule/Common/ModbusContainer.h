// The Modbus request container passed between the access layer and the Modbus RTU driver.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "ExtensionModule/ExtensionModuleToolbox.h"
#include "ExtensionModule/IContainer.h"

namespace ExtensionModule
{
    enum eModbusContainerRequestType
    {
        MODBUS_REQ_DIAG_READ = 0,
        MODBUS_REQ_IDENT_READ = 1,
        MODBUS_REQ_DATA_CYCLIC_READ = 2,
        MODBUS_REQ_DATA_LONG_TIME_READ = 3,
        MODBUS_REQ_DATA_INSTANTANEOUS_READ = 4,
        MODBUS_REQ_DATA_INSTANTANEOUS_WRITE = 5,
        MODBUS_REQ_TIME_WRITE = 6,
        MODBUS_REQ_USER_BLOCK_CONFIGURE = 7,
        MODBUS_REQ_USER_BLOCK_READ = 8,
        MODBUS_REQ_USER_BLOCK_WRITE = 9,
        MODBUS_REQ_REMOVE = 10,
        MODBUS_REQ_BROADCAST_TIME_SYNC = 11,
        MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC = 12
    };
    // Fixed numbers: the Modbus RTU driver is built against them.
    static_assert(MODBUS_REQ_DATA_CYCLIC_READ == 2 && MODBUS_REQ_DATA_LONG_TIME_READ == 3 && MODBUS_REQ_REMOVE == 10);
    static_assert(MODBUS_REQ_BROADCAST_TIME_SYNC == 11 && MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC == 12);
    static_assert(sizeof(eModbusContainerRequestType) == 4);
    // A service request takes its container's type from its configured type by number.
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DIAG) == MODBUS_REQ_DIAG_READ);
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_READ_IDENTIFICATION) == MODBUS_REQ_IDENT_READ);
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD) ==
                  MODBUS_REQ_DATA_CYCLIC_READ);
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_LONG_TIME_ADD) ==
                  MODBUS_REQ_DATA_LONG_TIME_READ);
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_INSTANTANEOUS) ==
                  MODBUS_REQ_DATA_INSTANTANEOUS_READ);
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_WRITE_DATA) ==
                  MODBUS_REQ_DATA_INSTANTANEOUS_WRITE);
    static_assert(static_cast<int>(ConfigurationModule::eRequestType::REQUEST_TYPE_WRITE_TIME) == MODBUS_REQ_TIME_WRITE);

    enum eModbusRequestParameterType
    {
        MODBUS_REQ_PARAM_UNKNOWN = 0,
        MODBUS_REQ_PARAM_SLAVE_ADDRESS = 1,
        MODBUS_REQ_PARAM_DATA_ADDRESS = 2,
        MODBUS_REQ_PARAM_DATA_FORMAT = 3,
        MODBUS_REQ_PARAM_DATA_LENGTH = 4,
        MODBUS_REQ_PARAM_DATA_VALUE = 5,
        MODBUS_REQ_PARAM_DATA_TYPE = 6,
        MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS = 7,
        MODBUS_REQ_PARAM_DATA_PRIORITY = 8,
        MODBUS_REQ_PARAM_DATA_GROUP_ID = 9,
        MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL = 10,
        MODBUS_REQ_PARAM_DATA_LITTLEENDIAN = 11,
        MODBUS_REQ_PARAM_IDENT_OBJ_TYPE = 12,
        MODBUS_REQ_PARAM_IDENT_OBJ_ID = 13,
        MODBUS_REQ_PARAM_MASK = 14,
        MODBUS_REQ_PARAM_RANK = 15
    };
    // Fixed numbers: the Modbus RTU driver is built against them.
    static_assert(MODBUS_REQ_PARAM_SLAVE_ADDRESS == 1 && MODBUS_REQ_PARAM_DATA_ADDRESS == 2 && MODBUS_REQ_PARAM_DATA_FORMAT == 3);
    static_assert(MODBUS_REQ_PARAM_DATA_LENGTH == 4 && MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS == 7 &&
                  MODBUS_REQ_PARAM_DATA_PRIORITY == 8);
    static_assert(MODBUS_REQ_PARAM_DATA_GROUP_ID == 9 && MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL == 10);
    static_assert(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN == 11 && MODBUS_REQ_PARAM_MASK == 14 && MODBUS_REQ_PARAM_RANK == 15);

    class ModbusContainer : public IContainer
    {
    public:
        // Same name as the base's alias, another parameter type: both exist.
        using ResultProcessingCallback = std::function<void(ModbusContainer*)>;
        using RequestParameterMapType = std::map<eModbusRequestParameterType, std::string>;

        ModbusContainer(eModbusContainerRequestType aRequestType, ResultProcessingCallback aCallback);
        ~ModbusContainer() override;

        void ResultCallback() override;
        void FlushMe() override;

        eModbusContainerRequestType GetContainerRequestType() const;
        void SetContainerRequestType(eModbusContainerRequestType aRequestType);

        // Return value: true when the kind was absent and is now inserted.
        bool AddRequestParameter(eModbusRequestParameterType aRequestParameterType, std::string aRequestParameterValue);
        // Return value: true when the kind was present and is now overwritten.
        bool SetRequestParameter(eModbusRequestParameterType aRequestParameterType, std::string aRequestParameterValue);
        bool RemoveRequestParameter(eModbusRequestParameterType aRequestParameterType);
        void ClearRequestParameters();
        std::set<eModbusRequestParameterType> GetRequestParameterList() const;
        // Return value: true when present; the out-argument is untouched otherwise.
        bool GetRequestParameterValue(eModbusRequestParameterType aRequestParameterType,
                                      std::string& aRequestParameterValue) const;
        bool IsRequestParameterSet(eModbusRequestParameterType aRequestParameterType) const;

        void SetRequestError(eFieldbusErrorType aError);
        eFieldbusErrorType GetRequestError() const;

        // Stores the response bytes; reverses the register order when the word-order parameter is exactly "1".
        void SetResults(std::vector<std::uint8_t> aResults);
        std::vector<std::uint8_t> GetResults() const;

        void SetFieldbusRequestId(std::uint64_t aId);
        std::uint64_t GetFieldbusRequestId() const;

        CoreModule::RawData& GetTheContainerRawData();

        // Consumes aData; a byte left over (odd count) is dropped.
        std::vector<std::uint8_t> ReverseRegisterOrder(std::vector<std::uint8_t>& aData);

    private:
        // The declared fields and nothing else: the backend's driver runs its own compiled copy of
        // these operations on them, so every operation reads and writes only these.
        std::uint64_t mFieldbusRequestIdentifier;
        eModbusContainerRequestType mRequestType;
        ResultProcessingCallback mResultCallback;
        RequestParameterMapType mRequestParameterMap;
        eFieldbusErrorType mRequestError;
        CoreModule::RawData mRawDataFromFieldbus;
    };
} // namespace ExtensionModule
