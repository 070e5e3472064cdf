// Entry points of hollin-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Hollin/Hollin.h"

OVEL_PRODUCT_EXTENSION(Hollin, Hollin::mscProductType, "1.1")
