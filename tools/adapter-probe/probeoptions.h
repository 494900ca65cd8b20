#pragma once
// Command line of adapter-probe: common options, then one command with its
// own options (see ProbeUsage()).
#include <QString>

struct ProbeOptions {
  QString adapter;
  int sdkId = 0;
  QString address;
  int port = 0;
  QString user;
  QString password;
  QString command;  // live, ptz, talk, search, records, playback, download, config
  QString action;   // config: get or set
  int channel = 0;
  int stream = 0;
  int seconds = 0;
  QString dump;
  qint64 from = 0;  // seconds since 1970
  qint64 to = 0;
  QString out;
  QString in;
  int code = 0;  // config code
  int ptzCommand = -1;
  int value = 0;  // ptz: speed or preset
  int route = 0;  // ptz: cruise number
  int dwell = 0;
  int stop = 0;
  int max = 1000;       // records: most entries asked
  bool byFile = false;  // download: the first recording of the span, by file
};

// Parses argv; false with a message in `error` on a bad command line.
bool ParseProbeOptions(int argc, char **argv, ProbeOptions *options, QString *error);

const char *ProbeUsage();
