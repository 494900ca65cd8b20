#pragma once
// Trace category of the Modelbridge adapter.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcModelbridge, "zorv.adapter.modelbridge")
