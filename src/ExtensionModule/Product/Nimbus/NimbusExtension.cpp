// Entry points of nimbus-plugin.
#include "ExtensionModule/Product/Nimbus/Nimbus.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Nimbus, Nimbus::mscProductType, "1.0")
