// Entry points of larkspur-plugin.
#include "ExtensionModule/Product/Larkspur/Larkspur.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Larkspur, Larkspur::mscProductType, "1.1")
