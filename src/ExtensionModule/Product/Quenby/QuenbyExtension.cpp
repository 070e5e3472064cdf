// Entry points of quenby-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/Quenby/Quenby.h"

OVEL_PRODUCT_EXTENSION(Quenby, Quenby::mscProductType, "1.0")
