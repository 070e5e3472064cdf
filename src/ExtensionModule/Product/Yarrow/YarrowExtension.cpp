// Entry points of yarrow-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/Yarrow/Yarrow.h"

OVEL_PRODUCT_EXTENSION(Yarrow, Yarrow::mscProductType, "0.1")
