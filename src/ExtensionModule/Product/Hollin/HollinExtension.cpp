// Entry points of hollin-plugin.
#include "ExtensionModule/Product/Hollin/Hollin.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Hollin, Hollin::mscProductType, "1.1")
