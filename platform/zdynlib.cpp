/*
 * Wraps dlopen, dlsym and dlclose, and finds the running executable through /proc. loadLibrary
 * first maps the name with resolveLibraryPath, so callers may pass Windows-style names; its handle
 * is what resolveSymbol and freeLibrary take.
 */
#include "zdynlib.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace zplatform {

QString resolveLibraryPath(const QString &path) {
  QFileInfo info(path);
  if (info.exists() || !path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
    return path;
  // "/opt/x/Foo.DLL" becomes "/opt/x/libFoo.so": the case of the base name is kept. A bare
  // "foo.dll" gives "./libfoo.so", whose slash keeps dlopen from searching the library path.
  const QString base = info.completeBaseName();
  return info.path() + QStringLiteral("/lib") + base + QStringLiteral(".so");
}

void *loadLibrary(const QString &path, QString *error) {
  const QString real = resolveLibraryPath(path);
  void *handle = dlopen(QFile::encodeName(real).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) {
    const char *msg = dlerror();
    *error = msg ? QString::fromLocal8Bit(msg) : QStringLiteral("cannot load %1").arg(real);
  }
  return handle;
}

void *resolveSymbol(void *handle, const char *name) {
  if (!handle || !name)
    return nullptr;
  return dlsym(handle, name);
}

void freeLibrary(void *handle) {
  if (handle)
    dlclose(handle);
}

}  // namespace zplatform

namespace zplatform {
QString executablePath() {
  QFileInfo self(QStringLiteral("/proc/self/exe"));
  return self.exists() ? self.canonicalFilePath() : QString();
}

QString executableDir() {
  const QString path = executablePath();
  return path.isEmpty() ? QString() : QFileInfo(path).path();
}
}  // namespace zplatform
