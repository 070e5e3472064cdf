// Entry points of mistral-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Mistral/Mistral.h"

OVEL_PRODUCT_EXTENSION(Mistral, Mistral::mscProductType, "1.0")
