// Entry points of tansy-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/Tansy/Tansy.h"

OVEL_PRODUCT_EXTENSION(Tansy, Tansy::mscProductType, "1.1")
