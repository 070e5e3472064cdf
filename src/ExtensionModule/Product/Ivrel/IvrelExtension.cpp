// Entry points of ivrel-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Ivrel/Ivrel.h"

OVEL_PRODUCT_EXTENSION(Ivrel, Ivrel::mscProductType, "1.1")
