// The Modbus request container.
#include "ExtensionModule/Common/ModbusContainer.h"

#include <utility>

#include "ExtensionModule/Access/NumberText.h"

namespace ExtensionModule
{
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
        auto wInserted = mRequestParameterMap.emplace(aRequestParameterType, std::move(aRequestParameterValue));
        if (wInserted.second)
        {
            ParseParameter(aRequestParameterType, &wInserted.first->second);
        }
        return wInserted.second;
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
        ParseParameter(aRequestParameterType, &wIt->second);
        return true;
    }

    bool ModbusContainer::RemoveRequestParameter(eModbusRequestParameterType aRequestParameterType)
    {
        if (mRequestParameterMap.erase(aRequestParameterType) == 0)
        {
            return false;
        }
        ParseParameter(aRequestParameterType, nullptr);
        return true;
    }

    void ModbusContainer::ClearRequestParameters()
    {
        mRequestParameterMap.clear();
        for (sParsedParameter& wrParsed : mParsedParameters)
        {
            wrParsed = sParsedParameter();
        }
        mLeastSignificantFirst = false;
    }

    void ModbusContainer::ParseParameter(eModbusRequestParameterType aRequestParameterType, const std::string* apText)
    {
        if (aRequestParameterType == MODBUS_REQ_PARAM_DATA_LITTLEENDIAN)
        {
            mLeastSignificantFirst = apText != nullptr && *apText == "1";
            return;
        }
        if (!IsKeptAsNumber(aRequestParameterType))
        {
            return;
        }
        sParsedParameter wParsed;
        if (apText != nullptr)
        {
            wParsed.mIsInteger = NumberText::ParseInteger(*apText, wParsed.mInteger);
            // Only the not-available value is ever read as a real number.
            if (aRequestParameterType == MODBUS_REQ_PARAM_DATA_VALUE_IF_NOT_AVAIL)
            {
                wParsed.mIsReal = NumberText::ParseReal(*apText, wParsed.mReal);
            }
        }
        mParsedParameters[static_cast<std::size_t>(aRequestParameterType)] = wParsed;
    }

    bool ModbusContainer::ParseIntegerParameter(eModbusRequestParameterType aRequestParameterType, std::int64_t& arValue) const
    {
        auto wIt = mRequestParameterMap.find(aRequestParameterType);
        return wIt != mRequestParameterMap.end() && NumberText::ParseInteger(wIt->second, arValue);
    }

    bool ModbusContainer::ParseRealParameter(eModbusRequestParameterType aRequestParameterType, double& arValue) const
    {
        auto wIt = mRequestParameterMap.find(aRequestParameterType);
        return wIt != mRequestParameterMap.end() && NumberText::ParseReal(wIt->second, arValue);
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
        StoreResults(aResults);
    }

    void ModbusContainer::StoreResults(const std::vector<std::uint8_t>& arResults)
    {
        if (mLeastSignificantFirst)
        {
            std::vector<std::uint8_t> wResults(arResults);
            mStoredResults = ReverseRegisterOrder(wResults);
        }
        else
        {
            // Assigned, not rebuilt: the buffer of the previous answer is used again.
            mStoredResults.assign(arResults.begin(), arResults.end());
        }
        mRawDataFromFieldbus.SetRawBytes(mStoredResults);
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
