// Entry points of garnet-plugin.
#include "ExtensionModule/Product/Garnet/Garnet.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Garnet, Garnet::mscProductType, "1.1")
