#pragma once
// Trace category of the video-window library.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcPanegrid, "zorv.panegrid")
