#pragma once
// Trace category of the Hcbridge adapter.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcHcbridge, "zorv.adapter.hcbridge")
