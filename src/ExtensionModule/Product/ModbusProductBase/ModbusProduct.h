// The thin layer that makes a Modbus RTU product class out of the shared base: its product
// type text and the log origin formed from its own class name.
#pragma once

#include <string>
#include <typeinfo>

#include "ExtensionModule/Product/ModbusProductBase/ModbusProductBase.h"

namespace ExtensionModule
{
    // TProduct: the product class, with its text in TProduct::mscProductType.
    // TBase: ModbusProductBase or a variant of it that the class shares with others.
    template <class TProduct, class TBase = ModbusProductBase> class ModbusProduct : public TBase
    {
    public:
        std::string GetProductType() override { return TProduct::mscProductType; }

    protected:
        ModbusProduct() : TBase(TProduct::mscProductType) {}
        ModbusProduct(const ModbusProduct& arOther) : TBase(arOther, TProduct::mscProductType) {}

    private:
        const char* LogClassName() const override { return typeid(TProduct*).name(); }
    };
} // namespace ExtensionModule
