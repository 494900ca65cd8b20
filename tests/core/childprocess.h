#pragma once
// Runs a test's steps in a child process: as the unprivileged user 65534
// when the test runs as the superuser, whom no file right stops, and with
// limits (file size, rights) that stay with the child.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>

constexpr uid_t kNobodyId = 65534;

// Hands `folder` and everything in it to the user the child runs as.
inline bool GiveToChild(const QString &folder) {
  if (::geteuid() != 0) return true;
  bool ok = ::chown(QFile::encodeName(folder).constData(), kNobodyId, kNobodyId) == 0;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    ok = ::lchown(QFile::encodeName(it.next()).constData(), kNobodyId, kNobodyId) == 0 && ok;
  return ok;
}

// `steps` returns 0 when every step held, else the number of the step that
// failed; the result is that number, or 255 when the child did not run.
inline int RunInChild(const std::function<int()> &steps) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) return 255;
  if (pid == 0) {
    int code = 255;
    if (::geteuid() != 0 || (::setgid(kNobodyId) == 0 && ::setuid(kNobodyId) == 0)) code = steps();
    std::fflush(stderr);
    ::_exit(code);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 255;
  return WEXITSTATUS(status);
}
