#pragma once
// Trace category of the player library.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcPlayer, "zorv.player")
