#pragma once
// Trace category of the business page and its plan pages: plans saved,
// tasks stored and removed, drops refused. Quiet by default;
// QT_LOGGING_RULES="zorv.ui.plans.info=true" shows it; ".debug=true" also
// where the business page's entry titles are ("entry WORD X Y W H").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlans)
