// Entry points of fennel-plugin.
#include "ExtensionModule/Product/Fennel/Fennel.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Fennel, Fennel::mscProductType, "1.1")
