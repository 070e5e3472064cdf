// Entry points of analog-input-plugin.
#include "ExtensionModule/Product/AnalogInput/AnalogInput.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(AnalogInput, "ANALOGINPUT", "0.1")
