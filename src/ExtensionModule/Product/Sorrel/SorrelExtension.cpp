// Entry points of sorrel-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/Sorrel/Sorrel.h"

OVEL_PRODUCT_EXTENSION(Sorrel, Sorrel::mscProductType, "1.1")
