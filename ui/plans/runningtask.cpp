/*
 * Matches a task against the running tour by name.
 */
#include "runningtask.h"

#include "cappcontext.h"
#include "xmlmonitorscheme.h"

bool IsRunningTask(const XMLTask *task) {
  const APP_RUN_STATE &state = CAppContext::instance()->m_runState;
  // The empty name is refused so that a nameless task cannot match it.
  if (!task || state.tourRunning != 1 || state.tourName.isEmpty()) return false;
  return QString::fromUtf8(task->GetName()) == state.tourName;
}
