// The Yarrow Modbus RTU product: every request goes to the driver on its own, never folded into a block read.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Yarrow : public ModbusProduct<Yarrow>
    {
    public:
        static constexpr const char* mscProductType = "YARROW";

    private:
        bool UsesRegisterGroups() const override { return false; }
    };
} // namespace ExtensionModule
