// Entry points of kirrin-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Kirrin/Kirrin.h"

OVEL_PRODUCT_EXTENSION(Kirrin, Kirrin::mscProductType, "1.1")
