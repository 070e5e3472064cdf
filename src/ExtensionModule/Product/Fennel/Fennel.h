// The Fennel Modbus RTU product.
#pragma once

#include "ExtensionModule/Product/ModbusProductBase/ModbusProduct.h"

namespace ExtensionModule
{
    class Fennel : public ModbusProduct<Fennel>
    {
    public:
        static constexpr const char* mscProductType = "FENNEL";
    };
} // namespace ExtensionModule
