// Entry points of ivrel-plugin.
#include "ExtensionModule/Product/Ivrel/Ivrel.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Ivrel, Ivrel::mscProductType, "1.1")
