// Entry points of pulse-counter-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/PulseCounter/PulseCounter.h"

OVEL_PRODUCT_EXTENSION(PulseCounter, "PULSECOUNTER", "0.1")
