// Entry points of kirrin-plugin.
#include "ExtensionModule/Product/Kirrin/Kirrin.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Kirrin, Kirrin::mscProductType, "1.1")
