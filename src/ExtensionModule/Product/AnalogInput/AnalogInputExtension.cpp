// Entry points of analog-input-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/AnalogInput/AnalogInput.h"

OVEL_PRODUCT_EXTENSION(AnalogInput, "ANALOGINPUT", "0.1")
