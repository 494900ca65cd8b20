// The six exports of the remote-configuration library. The host calls them
// on its GUI thread; the screens live in the host's page.
#include <QPointer>
#include <QRect>

#include "cconfigurescreens.h"
#include "configureapi.h"

namespace {

QPointer<CConfigureScreens> g_screens;
QByteArray g_language;
ConfigureReadCallback g_read = nullptr;
ConfigureWriteCallback g_write = nullptr;
void *g_user = nullptr;

}  // namespace

CONFIGURE_API bool Configure_Language(const char *languageName) {
  g_language = languageName ? QByteArray(languageName) : QByteArray();
  return true;
}

CONFIGURE_API bool Configure_Init(QWidget *host) {
  if (!host) return false;
  delete g_screens.data();
  g_screens = new CConfigureScreens(host);
  g_screens->SetCallbacks(g_read, g_write, g_user);
  g_screens->setGeometry(host->rect());
  g_screens->show();
  return true;
}

CONFIGURE_API bool Configure_SetCallbackFunc(ConfigureReadCallback read,
                                             ConfigureWriteCallback write, void *user) {
  g_read = read;
  g_write = write;
  g_user = user;
  if (g_screens) g_screens->SetCallbacks(read, write, user);
  return true;
}

// The rectangle is the host page's geometry; the screens fill the page.
CONFIGURE_API bool Configure_MoveWindow(const QRect *geometry, bool show) {
  if (!g_screens || !geometry) return false;
  g_screens->setGeometry(QRect(QPoint(0, 0), geometry->size()));
  g_screens->setVisible(show);
  return true;
}

CONFIGURE_API bool Configure_Refresh() {
  if (!g_screens) return false;
  g_screens->Refresh();
  return true;
}

CONFIGURE_API bool Configure_UnInit() {
  delete g_screens.data();
  g_read = nullptr;
  g_write = nullptr;
  g_user = nullptr;
  return true;
}
