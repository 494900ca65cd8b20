#pragma once
// Command line of adapter-probe:
//   adapter-probe --adapter PATH --sdk-id N --address A --port P --user U
//                 --password W live --channel C --stream 0|2 --seconds S [--dump FILE]
#include <QString>

struct ProbeOptions {
  QString adapter;
  int sdkId = 0;
  QString address;
  int port = 0;
  QString user;
  QString password;
  QString command;  // "live"
  int channel = 0;
  int stream = 0;
  int seconds = 0;
  QString dump;
};

// Parses argv; false with a message in `error` on a bad command line.
bool ParseProbeOptions(int argc, char **argv, ProbeOptions *options, QString *error);

const char *ProbeUsage();
