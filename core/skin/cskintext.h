#pragma once
// A settings value of the skin files as plain text. The value forms (colour
// r:g:b, size w:h, four numbers l:t:r:b) are read by skinvalues.h.
#include <QString>

class QSettings;

namespace skintext {

// The value under key as text. A value that the INI reader split at commas
// is joined again, so style fragments written without quotes survive.
QString text(const QSettings &settings, const QString &key);

}  // namespace skintext
