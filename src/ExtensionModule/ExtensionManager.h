// The backend's registry of products and drivers.
#pragma once

#include <memory>

#include "ExtensionModule/IFieldbusDriver.h"
#include "UtilitiesModule/BackendApi.h"

namespace ProductModule
{
    class VirtualProduct;
}

namespace ExtensionModule
{
    // Holds no data a plug-in sees: both operations are the backend's, and only the backend
    // creates and destroys the registry (as its own class built on this one).
    class OVEL_BACKEND_API ExtensionManager
    {
    public:
        ExtensionManager(const ExtensionManager&) = delete;
        ExtensionManager& operator=(const ExtensionManager&) = delete;

        // Return value: true when the backend accepted the object.
        bool AddVirtualProduct(std::shared_ptr<ProductModule::VirtualProduct> apProduct, int aIdentifier);
        bool AddFieldbusDriver(std::shared_ptr<IFieldbusDriver> apDriver, int aIdentifier);

    protected:
        ExtensionManager() = default;
        ~ExtensionManager() = default;
    };
} // namespace ExtensionModule
