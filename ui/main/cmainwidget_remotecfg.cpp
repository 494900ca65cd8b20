// The remote configuration page in the centre area: built on first use,
// then reused for every device; its answers come from the dispatch thread.
#include <QVBoxLayout>

#include "cconfigurehandle.h"
#include "cconfigurelibrary.h"
#include "cmainwidget.h"
#include "cmainwidgetform.h"
#include "csubremotecfg.h"
#include "cuidispatch.h"
#include "zdynlib.h"

// Puts the remote configuration page of one device into the centre area in place of whatever was
// there, and hides the side panel. The page sends its reads and writes through the two functions
// built here, and the dispatcher's handlers bring the answers back to it. A null device changes
// nothing.
void CMainWidget::slot_ShowRemoteConfigure(DEVICE_INFO *device) {
  if (!device) return;
  intPageRemoteCfg(ulong(device->ID));
  m_remoteCfgPage->show(true);
}

void CMainWidget::intPageRemoteCfg(ulong device) {
  m_ui->OptionWidget->hide();
  // The old widget leaves the layout but is not deleted. If it is the remote page itself, removing
  // it first keeps the addWidget below from adding it twice.
  if (m_curCenterWidget) {
    m_ui->CenterLayout->removeWidget(m_curCenterWidget);
    m_curCenterWidget->hide();
  }
  if (!m_remoteCfgPage) {
    m_remoteCfgPage = new CSubRemoteCfg(
        this, RemoteCfgRequests(), std::make_unique<CConfigureLibrary>(zplatform::executableDir()));
    CSubRemoteCfg *page = m_remoteCfgPage;
    m_dispatcher->EditHandlers([page](CUiHandlers &h) {
      h.remoteCfgRead = [page](int id, int w44, int w32, int result) {
        page->OnReadAnswer(id, w44, w32, result);
      };
      h.remoteCfgWrite = [page](int id, int w44, int w32, int result) {
        page->OnWriteAnswer(id, w44, w32, result);
      };
    });
  }
  m_ui->CenterLayout->addWidget(m_remoteCfgPage);
  m_curCenterWidget = m_remoteCfgPage;
  m_remoteCfgPage->setDevice(int(device));
  m_remoteCfgPage->show(true);
}

// Neither function captures anything; each fetches the singleton when called. Mind the order: read
// takes the size before the buffer, write after it.
CRemoteCfgRequests CMainWidget::RemoteCfgRequests() const {
  CRemoteCfgRequests requests;
  requests.read = [](int device, int channel, int code, int size, void *buffer, int flag) {
    return CConfigureHandle::GetInstance()->GetRemoteConfig(device, channel, code, size, buffer,
                                                            flag);
  };
  requests.write = [](int device, int channel, int code, void *buffer, int size) {
    return CConfigureHandle::GetInstance()->SetRemoteConfig(device, channel, code, buffer, size);
  };
  return requests;
}
