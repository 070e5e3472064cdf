// Entry points of corbel-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Corbel/Corbel.h"

OVEL_PRODUCT_EXTENSION(Corbel, Corbel::mscProductType, "1.1")
