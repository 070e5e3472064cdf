// The four entry points every plug-in exports under their plain names, defined by one line
// in the plug-in's own source: the texts every plug-in shares and a driver plug-in's registration
// (a product plug-in's is in ExtensionModule/Product/ProductEntryPoints.h).
#pragma once

#include <memory>
#include <string>

#include "ExtensionModule/Common/ExtensionModuleVersion.h"
#include "ExtensionModule/ExtensionManager.h"
#include "ExtensionModule/IFieldbusDriver.h"

#define OVEL_EXTENSION_EXPORT extern "C" __attribute__((visibility("default")))

#define OVEL_EXTENSION_TEXTS(ExtensionName, ExtensionVersion)                                                                    \
    OVEL_EXTENSION_EXPORT std::string GetExtensionModuleVersion()                                                                \
    {                                                                                                                            \
        return ExtensionModule::gscExtensionModuleVersion;                                                                       \
    }                                                                                                                            \
    OVEL_EXTENSION_EXPORT std::string GetExtensionVersion()                                                                      \
    {                                                                                                                            \
        return ExtensionVersion;                                                                                                 \
    }                                                                                                                            \
    OVEL_EXTENSION_EXPORT std::string GetExtensionName()                                                                         \
    {                                                                                                                            \
        return ExtensionName;                                                                                                    \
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
