/*
 * Defines both categories with a warning threshold: debug lines are dropped by default, warnings
 * pass.
 */
#include "renderlog.h"

Q_LOGGING_CATEGORY(lcDecode, "zorv.engine.decode", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRender, "zorv.engine.render", QtWarningMsg)
