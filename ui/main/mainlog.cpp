/*
 * Defines the category, whose default threshold lets warnings and worse through.
 */
#include "mainlog.h"

Q_LOGGING_CATEGORY(lcMainWindow, "zorv.ui.main", QtWarningMsg)
