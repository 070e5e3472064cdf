// Entry points of dunlin-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Dunlin/Dunlin.h"

OVEL_PRODUCT_EXTENSION(Dunlin, Dunlin::mscProductType, "1.1")
