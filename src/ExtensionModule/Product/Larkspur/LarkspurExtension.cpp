// Entry points of larkspur-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Larkspur/Larkspur.h"

OVEL_PRODUCT_EXTENSION(Larkspur, Larkspur::mscProductType, "1.1")
