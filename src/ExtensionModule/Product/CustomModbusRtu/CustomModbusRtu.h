// The custom Modbus RTU product: a device whose product type the backend supplies.
#pragma once

#include <string>

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class CustomModbusRtu : public ModbusProduct<CustomModbusRtu>
    {
    public:
        static constexpr const char* mscProductType = "CUSTOM_MODBUSRTU";

        // The type the backend configured, or the plug-in's own when it configured none.
        std::string GetProductType() override;

    private:
        void EnterOperation(const char* apOperation) override;
        const char* ServiceMessageSeparator() const override { return ","; }
    };
} // namespace ExtensionModule
