// A Modbus RTU driver for the benchmark.
#include "ConstantTimeDriver.h"

#include "DriverAnswer.h"

namespace Bench
{
    using namespace ExtensionModule;

    // Room for 8192 live requests is taken once, here. Up to that count an addition does not
    // rehash the map and a removal does not grow the identifier list, so neither cost shows up in
    // a single repetition.
    ConstantTimeDriver::ConstantTimeDriver()
    {
        mLive.reserve(8192);
        mFreeIds.reserve(8192);
    }

    ConstantTimeDriver::~ConstantTimeDriver() = default;

    // Compares the raw datum's stamp; null when no live read matches. With two matches the map's
    // unspecified order decides which one is returned.
    ModbusContainer* ConstantTimeDriver::FindRead(std::uint16_t aChannel, std::uint16_t aId) const
    {
        for (const auto& wEntry : mLive)
        {
            ModbusContainer* wpContainer = wEntry.first;
            CoreModule::RawData& wrData = wpContainer->GetTheContainerRawData();
            // Requiring the value format here and its absence in FindBlock keeps one container
            // from matching both searches.
            if (wpContainer->IsRequestParameterSet(MODBUS_REQ_PARAM_DATA_FORMAT) && wrData.GetChannel() == aChannel &&
                wrData.GetIdentifier() == aId)
            {
                return wpContainer;
            }
        }
        return nullptr;
    }

    ModbusContainer* ConstantTimeDriver::FindBlock(std::uint16_t aAddress, std::uint16_t aLength) const
    {
        for (const auto& wEntry : mLive)
        {
            ModbusContainer* wpContainer = wEntry.first;
            std::string wAddress;
            std::string wLength;
            // Parameters are held as text, so the numbers are compared in decimal spelling:
            // address 100 matches "100" but not "0100". A container lacking either parameter is
            // passed over.
            if (!wpContainer->IsRequestParameterSet(MODBUS_REQ_PARAM_DATA_FORMAT) &&
                wpContainer->GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_ADDRESS, wAddress) &&
                wpContainer->GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_LENGTH, wLength) &&
                wAddress == std::to_string(aAddress) && wLength == std::to_string(aLength))
            {
                return wpContainer;
            }
        }
        return nullptr;
    }

    void ConstantTimeDriver::Deliver(ModbusContainer* apContainer, const std::vector<std::uint8_t>& arBytes)
    {
        // The bytes and the error go in before the callback runs, so that whatever it reaches
        // finds this answer and not the previous one.
        StandIn::StoreAnswer(*apContainer, ErrorType::NO_ERROR, arBytes);
        apContainer->ResultCallback();
    }

    const ConstantTimeDriver::ErrorType ConstantTimeDriver::Request(IContainer* apRequest)
    {
        // The cast also gives null for a null request, which is therefore refused like a container
        // of another kind.
        auto* wpModbus = dynamic_cast<ModbusContainer*>(apRequest);
        if (wpModbus == nullptr)
        {
            return ErrorType::NOT_SUPPORTED;
        }
        switch (wpModbus->GetContainerRequestType())
        {
        case MODBUS_REQ_REMOVE: {
            // Lookup is by pointer: a removal must pass the very container that was added, not an
            // equal copy.
            auto wIt = mLive.find(wpModbus);
            if (wIt == mLive.end())
            {
                return ErrorType::BAD_PARAMETERS;
            }
            // The identifier is saved before the erase, which invalidates the iterator.
            mFreeIds.push_back(wIt->second);
            mLive.erase(wIt);
            return ErrorType::NO_ERROR;
        }
        case MODBUS_REQ_BROADCAST_TIME_SYNC:
            // The driver keeps and deletes the broadcast container.
            mTimeSync.emplace_back(wpModbus);
            return ErrorType::NO_ERROR;
        case MODBUS_REQ_REMOVE_BROADCAST_TIME_SYNC:
            return ErrorType::NO_ERROR;
        default:
            break;
        }
        // A container already live is refused before an identifier is taken, so none is lost.
        if (mLive.count(wpModbus) > 0)
        {
            return ErrorType::BAD_PARAMETERS;
        }
        std::uint16_t wId;
        // With 1, 2 and 3 handed out and 2 removed, the next addition gets 2, not 4.
        if (!mFreeIds.empty())
        {
            wId = mFreeIds.back();
            mFreeIds.pop_back();
        }
        else if (mLastId < 0xFFFF)
        {
            // Fresh identifiers run from 1 to 65535; the test above stops the counter from
            // wrapping to 0.
            wId = ++mLastId;
        }
        else
        {
            return ErrorType::BAD_PARAMETERS;
        }
        wpModbus->SetFieldbusRequestId(wId);
        mLive.emplace(wpModbus, wId);
        return ErrorType::NO_ERROR;
    }

    const std::string ConstantTimeDriver::GetName() const
    {
        return "MODBUSRTU";
    }
    const std::string ConstantTimeDriver::GetVersion() const
    {
        return "bench";
    }
    const int ConstantTimeDriver::GetActiveRequestNumber()
    {
        return static_cast<int>(mLive.size());
    }
} // namespace Bench
