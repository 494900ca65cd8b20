/*
 * Turns the command line into a ProbeOptions in two passes. The first walks the arguments, stores
 * each value and checks its own range, and notes which options were given. The second checks what
 * depends on the command: required options, the config action and the order of the time span. The
 * first problem found stops the parse with a message, and the options may then be partly filled,
 * so a caller should use them only after a true result.
 */
#include "probeoptions.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

namespace {

// Leaves the target untouched when the text is not a whole decimal number or doesn't fit an int,
// so the default stays.
bool takeInt(const QString &text, int *value) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (ok) *value = v;
  return ok;
}

// "YYYY-MM-DDTHH:MM:SS" in local time (the device's), or seconds since 1970.
bool takeTime(const QString &text, qint64 *value) {
  // Numbers are tried first, so a text of digits alone is always seconds: "20240501" is not read
  // as a date.
  bool ok = false;
  const qint64 seconds = text.toLongLong(&ok);
  if (ok) {
    *value = seconds;
    return seconds >= 0;
  }
  // A text without a zone is taken as local time of the machine running the probe.
  const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
  if (!t.isValid()) return false;
  *value = t.toSecsSinceEpoch();
  return true;
}

// Must hold the same names as the command map in main().
const QSet<QString> &commands() {
  static const QSet<QString> kCommands = {"live",    "ptz",      "talk",     "search",
                                          "records", "playback", "download", "config"};
  return kCommands;
}

}  // namespace

const char *ProbeUsage() {
  return "usage: adapter-probe --adapter PATH [--sdk-id N] --address A --port P --user U\n"
         "                     --password W COMMAND [options]\n"
         "  live --channel C --stream 0|2 --seconds S [--dump FILE]\n"
         "  ptz --channel C --command N [--value V] [--route R] [--dwell D] [--stop 0|1]\n"
         "  talk --seconds S\n"
         "  search [--seconds S]          (only --adapter is needed)\n"
         "  records --channel C --from T --to T [--max N]\n"
         "  playback --channel C --from T --to T [--dump FILE]\n"
         "  download --channel C --from T --to T --out FILE [--file]\n"
         "           (--file: the first recording of the span, downloaded by file)\n"
         "  config get|set --code N --channel C [--out FILE | --in FILE]\n"
         "T: YYYY-MM-DDTHH:MM:SS (local time) or seconds since 1970.\n";
}

bool ParseProbeOptions(int argc, char **argv, ProbeOptions *o, QString *error) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Tells an option that was given from one left at its default: "--code 0" counts as given,
  // though code is 0 anyway.
  QSet<QString> given;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args.at(i);
    // Tested before the value is fetched, or the switch would swallow the next argument.
    if (a == "--file") {
      // A switch: takes no value.
      o->byFile = true;
      given.insert(a);
      continue;
    }
    // A bare word is the command or, after "config", its action. Options may stand before, between
    // or after them, but "get config" is refused because the action needs the command first.
    if (!a.startsWith("--")) {
      if (o->command.isEmpty() && commands().contains(a)) {
        o->command = a;
      } else if (o->command == "config" && o->action.isEmpty() && (a == "get" || a == "set")) {
        o->action = a;
      } else {
        *error = QString("unexpected argument \"%1\"").arg(a);
        return false;
      }
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = QString("%1 needs a value").arg(a);
      return false;
    }
    // Taken as it stands, even with leading dashes. This lets "--channel -1" through, but also
    // means "--dump --file" names a file "--file". When an option is repeated, the last value
    // wins.
    const QString value = args.at(++i);
    given.insert(a);
    bool ok = true;
    if (a == "--adapter") {
      o->adapter = value;
    } else if (a == "--sdk-id") {
      ok = takeInt(value, &o->sdkId);
    } else if (a == "--address") {
      o->address = value;
    } else if (a == "--port") {
      // The value is stored before its range is checked: 65536 is refused but already sits in
      // port.
      ok = takeInt(value, &o->port) && o->port > 0 && o->port < 65536;
    } else if (a == "--user") {
      o->user = value;
    } else if (a == "--password") {
      o->password = value;
    } else if (a == "--channel") {
      // -1 is the only negative channel accepted.
      ok = takeInt(value, &o->channel) && o->channel >= -1;
    } else if (a == "--stream") {
      ok = takeInt(value, &o->stream) && (o->stream == 0 || o->stream == 2);
    } else if (a == "--seconds") {
      ok = takeInt(value, &o->seconds) && o->seconds > 0;
    } else if (a == "--dump") {
      o->dump = value;
    } else if (a == "--from") {
      ok = takeTime(value, &o->from);
    } else if (a == "--to") {
      ok = takeTime(value, &o->to);
    } else if (a == "--out") {
      o->out = value;
    } else if (a == "--in") {
      o->in = value;
    } else if (a == "--code") {
      ok = takeInt(value, &o->code);
    } else if (a == "--command") {
      ok = takeInt(value, &o->ptzCommand);
    } else if (a == "--value") {
      ok = takeInt(value, &o->value);
    } else if (a == "--route") {
      ok = takeInt(value, &o->route);
    } else if (a == "--dwell") {
      ok = takeInt(value, &o->dwell);
    } else if (a == "--stop") {
      ok = takeInt(value, &o->stop) && (o->stop == 0 || o->stop == 1);
    } else if (a == "--max") {
      ok = takeInt(value, &o->max) && o->max > 0;
    } else {
      *error = QString("unknown option %1").arg(a);
      return false;
    }
    if (!ok) {
      *error = QString("bad value for %1").arg(a);
      return false;
    }
  }
  if (o->command.isEmpty()) {
    *error = "no command given (live, ptz, talk, search, records, playback, download, config)";
    return false;
  }
  // Only presence is checked here, as the values were checked when read. Search finds devices by
  // itself, so it needs no address or login.
  QStringList required = {"--adapter"};
  if (o->command != "search")
    required << "--address"
             << "--port"
             << "--user"
             << "--password";
  if (o->command == "live" || o->command == "talk") required << "--seconds";
  if (o->command == "ptz") required << "--command";
  if (o->command == "records" || o->command == "playback" || o->command == "download")
    required << "--from"
             << "--to";
  if (o->command == "download") required << "--out";
  if (o->command == "config") required << "--code";
  // A get without --out is allowed: the configuration is read and only its size printed.
  if (o->command == "config" && o->action == "set") required << "--in";
  // The message lists all options the command requires, not just the absent one.
  for (const QString &r : required) {
    if (!given.contains(r)) {
      *error = QString("%1 needs %2").arg(o->command, required.join(", "));
      return false;
    }
  }
  if (o->byFile && o->command != "download") {
    *error = "--file belongs to download";
    return false;
  }
  if (o->command == "config" && o->action.isEmpty()) {
    *error = "config needs get or set";
    return false;
  }
  // Without this guard, commands that take no span would fail, since both times are 0. A --from
  // without --to also ends here, as to is still 0.
  if (given.contains("--from") && o->to <= o->from) {
    *error = "--to must lie after --from";
    return false;
  }
  return true;
}
