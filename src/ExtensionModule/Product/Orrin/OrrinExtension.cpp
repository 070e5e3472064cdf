// Entry points of orrin-plugin.
#include "ExtensionModule/Product/Orrin/Orrin.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Orrin, Orrin::mscProductType, "1.0")
