#pragma once
// File kinds chosen by name: the extension is the text after the last dot of
// the last path element, compared in any case ("clip.AVI" is an AVI file; a
// folder named "x.avi" makes no file inside it one).
#include <strings.h>

#include <cstring>

inline bool HasFileExtension(const char *path, const char *extension) {
  if (!path || !extension) return false;
  const char *name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  const char *dot = std::strrchr(name, '.');
  return dot && dot != name && ::strcasecmp(dot + 1, extension) == 0;
}
