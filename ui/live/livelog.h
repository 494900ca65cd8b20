#pragma once
// Trace category of the live page's tree and device models. Quiet by
// default; QT_LOGGING_RULES="zorv.ui.live.info=true" shows it.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLiveTree)
