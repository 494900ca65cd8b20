#pragma once
// A host for page tests against the simulated world: keeps every posted
// body, as RecordingHost does, and carries the requests of one code range
// to the configuration module. The test's route hands the module's replies
// back with the request they answer (take).
#include <QMap>
#include <QMutex>

#include "cconfiguremdl.h"
#include "handlefixture.h"

class ConfigureModuleHost : public RecordingHost {
 public:
  ConfigureModuleHost(int firstCode, int lastCode) : m_first(firstCode), m_last(lastCode) {}

  CConfigureMdl *module = nullptr;

  int PostModuleMessage(void *body) override {
    RecordingHost::PostModuleMessage(body);
    auto *m = static_cast<ModuleMessage *>(body);
    if (!module || m->code < m_first || m->code > m_last) return 0;
    {
      QMutexLocker lock(&m_mutex);
      m_requests.insert(m->id, *m);
    }
    ModuleMessage copy = *m;
    copy.source = MODULE_UI;
    copy.destination = MODULE_CONFIGURE;
    module->Post(&copy);
    return 0;
  }
  // The request that reply id `id` answers, once.
  bool take(int id, ModuleMessage *out) {
    QMutexLocker lock(&m_mutex);
    if (!m_requests.contains(id)) return false;
    *out = m_requests.take(id);
    return true;
  }

 private:
  const int m_first, m_last;
  QMutex m_mutex;
  QMap<int, ModuleMessage> m_requests;
};
