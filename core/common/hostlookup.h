#pragma once
// Host names typed for devices and DDNS servers, looked up the one way.
#include <QHostAddress>
#include <QList>
#include <QString>

// The addresses of host `name`. "localhost" and names under ".localhost"
// (any case, a trailing dot allowed) are the loopback addresses without
// asking the system: a machine with no hosts file still reaches devices
// and simulators on itself by that name. Every other name goes to the
// system's resolver (blocking). Empty when it does not resolve.
QList<QHostAddress> LookUpHost(const QString &name);
