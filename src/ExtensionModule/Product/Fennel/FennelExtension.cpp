// Entry points of fennel-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Fennel/Fennel.h"

OVEL_PRODUCT_EXTENSION(Fennel, Fennel::mscProductType, "1.1")
