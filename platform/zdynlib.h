#pragma once
// Shared-library loading by absolute path, in place of LoadLibraryExW and
// GetProcAddress.
#include <QString>

namespace zplatform {

// Loads `path` with RTLD_NOW | RTLD_LOCAL. A path ending in ".dll" that names
// no file is retried as "lib<name>.so" in the same folder. Returns nullptr on
// failure; `error` (optional) receives the loader's message.
void *loadLibrary(const QString &path, QString *error = nullptr);

// The path loadLibrary() actually opens for `path` (after the .dll fall-back).
QString resolveLibraryPath(const QString &path);

// Looks an export up by its plain name; nullptr when missing or no handle.
void *resolveSymbol(void *handle, const char *name);

void freeLibrary(void *handle);

}  // namespace zplatform

namespace zplatform {
// Absolute path of the running executable (/proc/self/exe), usable before
// any application object exists; empty when the link cannot be read.
QString executablePath();
// Folder of executablePath().
QString executableDir();
}  // namespace zplatform
