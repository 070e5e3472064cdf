// Entry points of rowan-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Rowan/Rowan.h"

OVEL_PRODUCT_EXTENSION(Rowan, Rowan::mscProductType, "1.1")
