// Entry points of corbel-plugin.
#include "ExtensionModule/Product/Corbel/Corbel.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Corbel, Corbel::mscProductType, "1.1")
