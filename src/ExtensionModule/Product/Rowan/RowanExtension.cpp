// Entry points of rowan-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/Rowan/Rowan.h"

OVEL_PRODUCT_EXTENSION(Rowan, Rowan::mscProductType, "1.1")
