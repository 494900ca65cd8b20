#pragma once
// Trace category of the Netbridge adapter.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcNetbridge, "zorv.adapter.netbridge")
