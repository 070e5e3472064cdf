// A Modbus RTU driver for the benchmark: accepts every request in constant time and answers on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ExtensionModule/Common/ModbusContainer.h"
#include "IdleFieldbusDriver.h"

namespace Bench
{
    class ConstantTimeDriver : public StandIn::IdleFieldbusDriver
    {
    public:
        ConstantTimeDriver();
        ~ConstantTimeDriver() override;

        std::size_t LiveCount() const { return mLive.size(); }
        // Setup only (they walk every live request): the live read whose raw datum carries that channel
        // and identifier, and the live block read (a read without a value format) of that register run.
        ExtensionModule::ModbusContainer* FindRead(std::uint16_t aChannel, std::uint16_t aId) const;
        ExtensionModule::ModbusContainer* FindBlock(std::uint16_t aAddress, std::uint16_t aLength) const;

        // Answers a container as a polling line does: no error, the bytes, then its callback.
        static void Deliver(ExtensionModule::ModbusContainer* apContainer, const std::vector<std::uint8_t>& arBytes);

        // IFieldbusDriver (the rest does nothing)
        const std::string GetName() const override;
        const std::string GetVersion() const override;
        const ErrorType Request(ExtensionModule::IContainer* apRequest) override;
        const int GetActiveRequestNumber() override;

    private:
        // Live reads by container, with the identifier each was given.
        std::unordered_map<ExtensionModule::ModbusContainer*, std::uint16_t> mLive;
        // Identifiers given back by removals, reused last-freed first: a removal followed by the same
        // addition leaves the access layer's tables exactly as they were, so every repetition costs the same.
        std::vector<std::uint16_t> mFreeIds;
        std::uint16_t mLastId = 0;
        std::vector<std::unique_ptr<ExtensionModule::ModbusContainer>> mTimeSync;
    };
} // namespace Bench
