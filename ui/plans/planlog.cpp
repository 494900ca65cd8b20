/*
 * Defines the plan pages' log category, enabled from warnings upwards by default.
 */
#include "planlog.h"

Q_LOGGING_CATEGORY(lcPlans, "zorv.ui.plans", QtWarningMsg)
