/*
 * Resolves a host name to addresses, answering loopback names itself and leaving the rest to
 * QHostInfo.
 */
#include "hostlookup.h"

#include <QHostInfo>

namespace {

bool isLocalhostName(QString name) {
  name = name.toLower();
  if (name.endsWith(QLatin1Char('.'))) name.chop(1);
  // The leading dot in the suffix keeps a name such as "mylocalhost" out.
  return name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost"));
}

}  // namespace

QList<QHostAddress> LookUpHost(const QString &name) {
  if (isLocalhostName(name)) return {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
  const QHostInfo info = QHostInfo::fromName(name);
  if (info.error() != QHostInfo::NoError) return {};
  return info.addresses();
}
