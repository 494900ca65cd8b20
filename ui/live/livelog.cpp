/*
 * Holds the category's one definition; levels below warning start disabled.
 */
#include "livelog.h"

Q_LOGGING_CATEGORY(lcLiveTree, "zorv.ui.live", QtWarningMsg)
