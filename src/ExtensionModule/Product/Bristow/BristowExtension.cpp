// Entry points of bristow-plugin.
#include "ExtensionModule/Product/Bristow/Bristow.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Bristow, Bristow::mscProductType, "1.1")
