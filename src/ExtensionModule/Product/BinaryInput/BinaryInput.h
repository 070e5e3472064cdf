// The binary-input product: the state of one status digital input.
#pragma once

#include <cstdint>

#include "ExtensionModule/Product/LocalIoProductBase/LocalIoProductBase.h"

namespace ExtensionModule
{
    class BinaryInput : public LocalIoProductBase
    {
    public:
        BinaryInput();
        BinaryInput(const BinaryInput& arOther) = default;
        ~BinaryInput() override = default;

        std::string GetProductType() override;
        void FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer) override;

    private:
        void PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                            const ConfigurationModule::sServiceConfigType& arSettings, CoreModule::RawData& arRawData) override;
    };
} // namespace ExtensionModule
