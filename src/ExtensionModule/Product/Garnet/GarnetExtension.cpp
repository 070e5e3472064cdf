// Entry points of garnet-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Garnet/Garnet.h"

OVEL_PRODUCT_EXTENSION(Garnet, Garnet::mscProductType, "1.1")
