// Entry points of bristow-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Bristow/Bristow.h"

OVEL_PRODUCT_EXTENSION(Bristow, Bristow::mscProductType, "1.1")
