#pragma once
// An adapter library loaded by path; each export is looked up by its plain
// name at the moment of the call, as the engine does, and a missing export
// makes the call return a zero value.
#include <QString>
#include <cstdio>
#include <type_traits>

#include "kvarapi.h"
#include "zdynlib.h"

class AdapterLib {
 public:
  bool load(const QString &path, QString *error) {
    m_handle = zplatform::loadLibrary(path, error);
    return m_handle != nullptr;
  }
  ~AdapterLib() {
    // The library stays loaded until the process ends, as in the engine:
    // vendor threads may still run inside it.
  }

  template <typename Fn, typename... Args>
  std::invoke_result_t<Fn, Args...> call(const char *name, Args... args) {
    typedef std::invoke_result_t<Fn, Args...> Result;
    void *symbol = zplatform::resolveSymbol(m_handle, name);
    if (!symbol) {
      fprintf(stderr, "adapter-probe: the adapter does not export %s\n", name);
      if constexpr (std::is_void<Result>::value)
        return;
      else
        return Result();
    }
    return reinterpret_cast<Fn>(symbol)(args...);
  }

 private:
  void *m_handle = nullptr;
};

// KVAR_CALL(lib, Kvar_InitSDK, 7): calls the export through its own type.
#define KVAR_CALL(lib, name, ...) (lib).call<KvarFn_##name>(#name, ##__VA_ARGS__)
