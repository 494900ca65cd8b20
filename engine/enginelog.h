#pragma once
// Trace category of the device engine: bus, modules and SDK binding.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcEngine, "zorv.engine")
