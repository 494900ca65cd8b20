#pragma once
// Trace category of the application core and its stores.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcCore, "zorv.core")
