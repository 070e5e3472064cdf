// The entry points of a product plug-in, defined by one line in its <Class>Extension.cpp.
#pragma once

#include <memory>
#include <utility>

#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/FinalProduct.h"
#include "ProductModule/VirtualProduct.h"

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
