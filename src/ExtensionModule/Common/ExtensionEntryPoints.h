// The four entry points every plug-in exports under their plain names, defined by one line
// in the plug-in's own source.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ExtensionModule/ExtensionManager.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ExtensionModule/Product/FinalProduct.h"
#include "ProductModule/VirtualProduct.h"

#define OVEL_EXTENSION_EXPORT extern "C" __attribute__((visibility("default")))

// Version of the extension interface every deliverable implements.
#define OVEL_EXTENSION_MODULE_VERSION "2.0.18"

#define OVEL_EXTENSION_TEXTS(ExtensionName, ExtensionVersion)                                                                    \
    OVEL_EXTENSION_EXPORT std::string GetExtensionModuleVersion()                                                                \
    {                                                                                                                            \
        return OVEL_EXTENSION_MODULE_VERSION;                                                                                    \
    }                                                                                                                            \
    OVEL_EXTENSION_EXPORT std::string GetExtensionVersion()                                                                      \
    {                                                                                                                            \
        return ExtensionVersion;                                                                                                 \
    }                                                                                                                            \
    OVEL_EXTENSION_EXPORT std::string GetExtensionName()                                                                         \
    {                                                                                                                            \
        return ExtensionName;                                                                                                    \
    }

// A product plug-in: each registration creates one new product, of the class's final type; the backend
// owns it from then on, and it is gone when the call returns if the backend keeps no copy of the pointer.
#define OVEL_PRODUCT_EXTENSION(ProductClass, ExtensionName, ExtensionVersion)                                                    \
    namespace ExtensionModule                                                                                                    \
    {                                                                                                                            \
        OVEL_EXTENSION_TEXTS(ExtensionName, ExtensionVersion)                                                                    \
        OVEL_EXTENSION_EXPORT bool RegisterExtension(ExtensionManager& aExtensionManager, int aIdentifier)                       \
        {                                                                                                                        \
            std::shared_ptr<ProductModule::VirtualProduct> wpProduct(new FinalProduct<ProductClass>());                          \
            return aExtensionManager.AddVirtualProduct(std::move(wpProduct), aIdentifier);                                       \
        }                                                                                                                        \
    }

// A fieldbus-driver plug-in: the shared pointer points at the driver interface and deletes the whole driver.
#define OVEL_DRIVER_EXTENSION(DriverClass, ExtensionName, ExtensionVersion)                                                      \
    namespace ExtensionModule                                                                                                    \
    {                                                                                                                            \
        OVEL_EXTENSION_TEXTS(ExtensionName, ExtensionVersion)                                                                    \
        OVEL_EXTENSION_EXPORT bool RegisterExtension(ExtensionManager& aExtensionManager, int aIdentifier)                       \
        {                                                                                                                        \
            return aExtensionManager.AddFieldbusDriver(std::shared_ptr<IFieldbusDriver>(new DriverClass()), aIdentifier);        \
        }                                                                                                                        \
    }
