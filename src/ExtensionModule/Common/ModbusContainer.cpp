// The Modbus request container.
#include "ExtensionModule/Common/ModbusContainer.h"

#include <utility>

namespace ExtensionModule
{
    namespace
    {
        // The declared fields, in their order: a container compiled into any binary has exactly
        // this layout, so the driver's copy of the operations and the plug-in's agree on it.
        struct sDeclaredModbusContainer
        {
            virtual ~sDeclaredModbusContainer() = default;
            std::uint64_t mFieldbusRequestIdentifier;
            eModbusContainerRequestType mRequestType;
            ModbusContainer::ResultProcessingCallback mResultCallback;
            ModbusContainer::RequestParameterMapType mRequestParameterMap;
            eFieldbusErrorType mRequestError;
            CoreModule::RawData mRawDataFromFieldbus;
        };
        static_assert(sizeof(ModbusContainer) == sizeof(sDeclaredModbusContainer),
                      "the container holds its declared fields and nothing else");
        static_assert(alignof(ModbusContainer) == alignof(sDeclaredModbusContainer),
                      "the container holds its declared fields and nothing else");
    } // namespace

    ModbusContainer::ModbusContainer(eModbusContainerRequestType aRequestType, ResultProcessingCallback aCallback)
        : mFieldbusRequestIdentifier(0), mRequestType(aRequestType), mResultCallback(std::move(aCallback)),
          mRequestParameterMap(), mRequestError(eFieldbusErrorType::NO_ERROR), mRawDataFromFieldbus()
    {
    }

    ModbusContainer::~ModbusContainer()
    {
        mRequestParameterMap.clear();
    }

    void ModbusContainer::ResultCallback()
    {
        if (mResultCallback)
        {
            mResultCallback(this);
        }
    }

    void ModbusContainer::FlushMe()
    {
        ClearRequestParameters();
    }

    eModbusContainerRequestType ModbusContainer::GetContainerRequestType() const
    {
        return mRequestType;
    }

    void ModbusContainer::SetContainerRequestType(eModbusContainerRequestType aRequestType)
    {
        mRequestType = aRequestType;
    }

    bool ModbusContainer::AddRequestParameter(eModbusRequestParameterType aRequestParameterType,
                                              std::string aRequestParameterValue)
    {
        return mRequestParameterMap.emplace(aRequestParameterType, std::move(aRequestParameterValue)).second;
    }

    bool ModbusContainer::SetRequestParameter(eModbusRequestParameterType aRequestParameterType,
                                              std::string aRequestParameterValue)
    {
        auto wIt = mRequestParameterMap.find(aRequestParameterType);
        if (wIt == mRequestParameterMap.end())
        {
            return false;
        }
        wIt->second = std::move(aRequestParameterValue);
        return true;
    }

    bool ModbusContainer::RemoveRequestParameter(eModbusRequestParameterType aRequestParameterType)
    {
        return mRequestParameterMap.erase(aRequestParameterType) > 0;
    }

    void ModbusContainer::ClearRequestParameters()
    {
        mRequestParameterMap.clear();
    }

    std::set<eModbusRequestParameterType> ModbusContainer::GetRequestParameterList() const
    {
        std::set<eModbusRequestParameterType> wList;
        for (const auto& wEntry : mRequestParameterMap)
        {
            wList.insert(wEntry.first);
        }
        return wList;
    }

    bool ModbusContainer::GetRequestParameterValue(eModbusRequestParameterType aRequestParameterType,
                                                   std::string& aRequestParameterValue) const
    {
        auto wIt = mRequestParameterMap.find(aRequestParameterType);
        if (wIt == mRequestParameterMap.end())
        {
            return false;
        }
        aRequestParameterValue = wIt->second;
        return true;
    }

    bool ModbusContainer::IsRequestParameterSet(eModbusRequestParameterType aRequestParameterType) const
    {
        return mRequestParameterMap.count(aRequestParameterType) > 0;
    }

    void ModbusContainer::SetRequestError(eFieldbusErrorType aError)
    {
        mRequestError = aError;
    }

    eFieldbusErrorType ModbusContainer::GetRequestError() const
    {
        return mRequestError;
    }

    void ModbusContainer::SetResults(std::vector<std::uint8_t> aResults)
    {
        // Read from the parameter itself on every answer: the driver may have changed it.
        auto wOrder = mRequestParameterMap.find(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN);
        if (wOrder != mRequestParameterMap.end() && wOrder->second == "1")
        {
            mRawDataFromFieldbus.SetRawBytes(ReverseRegisterOrder(aResults));
        }
        else
        {
            mRawDataFromFieldbus.SetRawBytes(aResults);
        }
    }

    std::vector<std::uint8_t> ModbusContainer::GetResults() const
    {
        return mRawDataFromFieldbus.GetRawBytes();
    }

    void ModbusContainer::SetFieldbusRequestId(std::uint64_t aId)
    {
        mFieldbusRequestIdentifier = aId;
    }

    std::uint64_t ModbusContainer::GetFieldbusRequestId() const
    {
        return mFieldbusRequestIdentifier;
    }

    CoreModule::RawData& ModbusContainer::GetTheContainerRawData()
    {
        return mRawDataFromFieldbus;
    }

    std::vector<std::uint8_t> ModbusContainer::ReverseRegisterOrder(std::vector<std::uint8_t>& aData)
    {
        // Registers come out last first; each keeps its own high/low byte order.
        std::vector<std::uint8_t> wResult;
        wResult.reserve(aData.size());
        while (aData.size() >= 2)
        {
            const std::uint8_t wB1 = aData.back();
            aData.pop_back();
            const std::uint8_t wB2 = aData.back();
            aData.pop_back();
            wResult.push_back(wB2);
            wResult.push_back(wB1);
        }
        return wResult;
    }
} // namespace ExtensionModule
