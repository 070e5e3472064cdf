// Entry points of mistral-plugin.
#include "ExtensionModule/Product/Mistral/Mistral.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Mistral, Mistral::mscProductType, "1.0")
