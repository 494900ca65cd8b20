/*
 * Builds a picture's path under the resources folder, with redundant separators cleaned away.
 */
#include "emappictures.h"

#include <QDir>

#include "cappcontext.h"

QString EmapPicture(const char *name) {
  return QDir::cleanPath(CAppContext::instance()->resourcesDir() + QStringLiteral("/images/") +
                         QLatin1String(name));
}
