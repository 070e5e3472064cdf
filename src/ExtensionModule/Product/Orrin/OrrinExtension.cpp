// Entry points of orrin-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Orrin/Orrin.h"

OVEL_PRODUCT_EXTENSION(Orrin, Orrin::mscProductType, "1.0")
