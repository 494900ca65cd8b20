#include "probeoptions.h"

#include <QStringList>

namespace {

bool takeInt(const QString &text, int *value) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (ok) *value = v;
  return ok;
}

}  // namespace

const char *ProbeUsage() {
  return "usage: adapter-probe --adapter PATH --sdk-id N --address A --port P --user U\n"
         "                     --password W live --channel C --stream 0|2 --seconds S\n"
         "                     [--dump FILE]\n";
}

bool ParseProbeOptions(int argc, char **argv, ProbeOptions *o, QString *error) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  bool haveAdapter = false, haveAddress = false, havePort = false, haveUser = false;
  bool havePassword = false, haveSeconds = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    if (a == "live") {
      o->command = a;
      continue;
    }
    if (!a.startsWith("--")) {
      *error = QString("unexpected argument \"%1\"").arg(a);
      return false;
    }
    if (i + 1 >= args.size()) {
      *error = QString("%1 needs a value").arg(a);
      return false;
    }
    const QString value = args.at(++i);
    bool ok = true;
    if (a == "--adapter") {
      o->adapter = value;
      haveAdapter = true;
    } else if (a == "--sdk-id") {
      ok = takeInt(value, &o->sdkId);
    } else if (a == "--address") {
      o->address = value;
      haveAddress = true;
    } else if (a == "--port") {
      ok = takeInt(value, &o->port) && o->port > 0 && o->port < 65536;
      havePort = true;
    } else if (a == "--user") {
      o->user = value;
      haveUser = true;
    } else if (a == "--password") {
      o->password = value;
      havePassword = true;
    } else if (a == "--channel") {
      ok = takeInt(value, &o->channel) && o->channel >= 0;
    } else if (a == "--stream") {
      ok = takeInt(value, &o->stream) && (o->stream == 0 || o->stream == 2);
    } else if (a == "--seconds") {
      ok = takeInt(value, &o->seconds) && o->seconds > 0;
      haveSeconds = true;
    } else if (a == "--dump") {
      o->dump = value;
    } else {
      *error = QString("unknown option %1").arg(a);
      return false;
    }
    if (!ok) {
      *error = QString("bad value for %1").arg(a);
      return false;
    }
  }
  if (o->command != "live") {
    *error = "no command given (live)";
    return false;
  }
  if (!haveAdapter || !haveAddress || !havePort || !haveUser || !havePassword || !haveSeconds) {
    *error = "--adapter, --address, --port, --user, --password and --seconds are required";
    return false;
  }
  return true;
}
