// Entry points of dunlin-plugin.
#include "ExtensionModule/Product/Dunlin/Dunlin.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Dunlin, Dunlin::mscProductType, "1.1")
