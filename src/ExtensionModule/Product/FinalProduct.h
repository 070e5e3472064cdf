// The type every product object has: the plug-in creates one, Clone copies one. Its destructor is
// the first to run, so it shuts the deliveries off while the product is still whole.
#pragma once

namespace ExtensionModule
{
    // TProduct: a product class over a base that owns a callback gate and closes it in CloseDeliveries()
    // (ModbusProductBase, LocalIoProductBase). The product classes leave Clone to this type, so they
    // stay abstract: no product exists that does not come apart in this order.
    template <class TProduct> class FinalProduct final : public TProduct
    {
    public:
        FinalProduct() = default;
        FinalProduct(const FinalProduct&) = default;
        FinalProduct& operator=(const FinalProduct&) = delete;

        // From here on no answer or reading reaches the product, and one in flight on another thread
        // has returned: nothing meets the product while its own parts go.
        ~FinalProduct() override { this->CloseDeliveries(); }

        TProduct* Clone() const override { return new FinalProduct(*this); }
    };
} // namespace ExtensionModule
