// adapter-probe: exercises one device adapter library from the command line.
#include <QFileInfo>
#include <cstdio>
#include <map>

#include "adapterlib.h"
#include "probeoptions.h"
#include "probesession.h"

int main(int argc, char **argv) {
  ProbeOptions options;
  QString error;
  // A bad command line ends here, before any library is loaded.
  if (!ParseProbeOptions(argc, argv, &options, &error)) {
    fprintf(stderr, "adapter-probe: %s\n%s", error.toLocal8Bit().constData(), ProbeUsage());
    return PROBE_USAGE;
  }
  // The engine loads adapters by absolute path.
  const QString path = QFileInfo(options.adapter).absoluteFilePath();
  AdapterLib lib;
  if (!lib.load(path, &error)) {
    fprintf(stderr, "adapter-probe: cannot load the adapter library %s: %s\n",
            path.toLocal8Bit().constData(), error.toLocal8Bit().constData());
    return PROBE_LIBRARY;
  }
  // All commands share this signature, and their return value becomes the exit code of the
  // process.
  typedef int (*Command)(AdapterLib &, const ProbeOptions &);
  static const std::map<QString, Command> kCommands = {
      {"live", &RunLive},         {"ptz", &RunPtz},         {"talk", &RunTalk},
      {"search", &RunSearch},     {"records", &RunRecords}, {"playback", &RunPlayback},
      {"download", &RunDownload}, {"config", &RunConfig}};
  // at() throws for an unknown name. The parser accepts only the names in its own commands() set,
  // so a new command must be added both there and in this map.
  const int result = kCommands.at(options.command)(lib, options);
  fflush(stdout);
  return result;
}
