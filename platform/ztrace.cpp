/*
 * Writes a C string to the trace category as one line; null or disabled does nothing.
 */
#include "ztrace.h"

#include <QByteArray>

namespace zplatform {

void debugOutput(const char *text) {
  if (!text || !lcTrace().isDebugEnabled()) return;
  QByteArray line(text);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  qCDebug(lcTrace).noquote() << QString::fromLocal8Bit(line);
}

}  // namespace zplatform
