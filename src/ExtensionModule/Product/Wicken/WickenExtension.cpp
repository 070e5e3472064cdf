// Entry points of wicken-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/Wicken/Wicken.h"

OVEL_PRODUCT_EXTENSION(Wicken, Wicken::mscProductType, "1.1")
