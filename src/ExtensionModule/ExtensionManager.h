// The backend's registry of products and drivers.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ExtensionModule/IFieldbusDriver.h"
#include "UtilitiesModule/BackendApi.h"

namespace ProductModule
{
    class VirtualProduct;
}

namespace ExtensionModule
{
    class OVEL_BACKEND_API ExtensionManager
    {
    public:
        ExtensionManager();
        ~ExtensionManager();
        ExtensionManager(const ExtensionManager&) = delete;
        ExtensionManager& operator=(const ExtensionManager&) = delete;

        // Return value: true when the backend accepted the object.
        bool AddVirtualProduct(std::shared_ptr<ProductModule::VirtualProduct> apProduct, int aIdentifier);
        bool AddFieldbusDriver(std::shared_ptr<IFieldbusDriver> apDriver, int aIdentifier);

        // Backend side.
        void SetAccept(bool aAccept);
        void SetKeepCopies(bool aKeep);
        std::vector<std::pair<int, std::shared_ptr<ProductModule::VirtualProduct>>> GetProducts() const;
        std::vector<std::pair<int, std::shared_ptr<IFieldbusDriver>>> GetDrivers() const;
        int GetProductCalls() const;
        int GetDriverCalls() const;
        void Clear();

    private:
        mutable std::mutex mMutex;
        bool mAccept;
        bool mKeepCopies;
        int mProductCalls;
        int mDriverCalls;
        std::vector<std::pair<int, std::shared_ptr<ProductModule::VirtualProduct>>> mProducts;
        std::vector<std::pair<int, std::shared_ptr<IFieldbusDriver>>> mDrivers;
    };
}
