/*
 * Holds the canvas with its monitors inside a resizable frame, and keeps m_devices, the table from
 * decoder id to monitor. Loading turns the layout file into monitors through the canvas and fills
 * the table; saving walks the canvas's items and writes their rectangles and decoder ids. Drops
 * change the table through onDecoderSeted, and a monitor that goes away leaves it through
 * forgetMonitor. A path whose read failed with a disk error is remembered in m_unreadPath, which
 * blocks saving to it until another load clears the mark.
 */
#include "ctvwall.h"

#include <tinyxml.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdlib>

#include "cdatamanager.h"
#include "cgridpanel.h"
#include "cgridpanelitem.h"
#include "formresizer.h"
#include "savefailure.h"
#include "wallgrips.h"
#include "xmlload.h"
#include "xmlsave.h"

Q_LOGGING_CATEGORY(lcTvWall, "zorv.ui.tvwall", QtWarningMsg)

namespace {

constexpr int kMissing = -401;
constexpr int kInitialWidth = 800, kInitialHeight = 600;

// A leading, optionally signed decimal number; 0 when the text has none.
bool ReadNumber(const TiXmlElement *element, const char *name, long long *value) {
  // False means the attribute is absent. One without digits counts as present and gives 0, and
  // "12px" gives 12.
  const char *text = element->Attribute(name);
  if (!text) return false;
  *value = std::strtoll(text, nullptr, 10);
  return true;
}

}  // namespace

CTVWall::CTVWall(QWidget *parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("CTVWall"));
  m_canvas = new CGridPanel(this);
  m_frame = new FormResizer(this);
  m_frame->setFormWindow(m_canvas);
  m_frame->resize(kInitialWidth, kInitialHeight);
  // The frame must keep its own size, since that size is the wall's and is stored in the layout; a
  // resizable widget would follow the scroll area instead.
  setWidgetResizable(false);
  setWidget(m_frame);
  SetWallGrips(m_frame, 2);
  connect(m_canvas, &CGridPanel::channelFocused, this, &CTVWall::channelFocused);
}

// m_devices is destroyed when this body ends, and a monitor's destructor edits it through
// forgetMonitor, so the deletion cannot be left to the base class.
CTVWall::~CTVWall() {
  // The monitors free their decoders while this view still exists.
  delete m_frame;
}

void CTVWall::forgetMonitor(CGridPanelItem *item) {
  // The table is keyed by decoder, so a monitor is found by its value; erase returns the next
  // position, which keeps the loop valid.
  for (auto it = m_devices.begin(); it != m_devices.end();) {
    if (it.value() == item)
      it = m_devices.erase(it);
    else
      ++it;
  }
}

QString CTVWall::loadFromXML(const QString &path, int *readError) {
  if (readError) *readError = 0;
  if (path.isNull()) return QString();
  TiXmlDocument document;
  int error = 0;
  // Cleared before the attempt, so a later load that works lets saves through again.
  m_unreadPath.clear();
  if (!LoadXmlDocument(document, QFile::encodeName(path).constData(), &error)) {
    if (error != 0) {
      qCWarning(lcTvWall) << "TV-wall layout could not be read, left as it is:" << path << error;
      m_unreadPath = path;
      m_readError = error;
      if (readError) *readError = error;
      return QString();
    }
    // A file that is there but cannot be read (a folder in its place among
    // them) is kept for a person to look at; the next save starts a new one.
    QString aside;
    // With no file at the path nothing is moved, aside stays empty, and the wall simply has no
    // monitors to show.
    if (StoreFileThere(path) && MoveAsideBadStore(path, &aside))
      qCWarning(lcTvWall) << "TV-wall layout unreadable, kept aside as" << aside;
    return aside;
  }
  const int result = readLayout(document);
  qCDebug(lcTvWall) << "TV-wall layout read:" << result << m_canvas->items().size() << "monitors";
  return QString();
}

int CTVWall::readLayout(const TiXmlDocument &document) {
  const TiXmlElement *root = document.FirstChildElement("TVWALL");
  if (!root) return -1;
  long long width = 0, height = 0;
  if (!ReadNumber(root, "WIDTH", &width) || !ReadNumber(root, "HEIGHT", &height)) return kMissing;
  m_frame->resize(int(width), int(height));
  m_devices.clear();
  int result = 0;
  for (const TiXmlElement *e = root->FirstChildElement("MONITOR"); e; e = e->NextSiblingElement()) {
    long long left = 0, top = 0, w = 0, h = 0, device = 0;
    if (!ReadNumber(e, "LEFT", &left) || !ReadNumber(e, "TOP", &top) ||
        !ReadNumber(e, "WIDTH", &w) || !ReadNumber(e, "HEIGHT", &h) ||
        !ReadNumber(e, "DEVID", &device)) {
      result = kMissing;
      break;
    }
    // addMonitor takes no rectangle; the canvas gets it beforehand as the pending one, which is
    // reset after the loop.
    m_canvas->setPendingRect(QRect(int(left), int(top), int(w), int(h)));
    CGridPanelItem *item = m_canvas->addMonitor(false);
    // An overlapping monitor is refused by the canvas: the element is skipped.
    if (!item) continue;
    item->setDevice(ulong(device));
    // setDevice leaves the id at 0 for a decoder the data manager does not know, and such a
    // monitor gets no table entry.
    if (item->deviceId() != 0) {
      // A decoder named twice stays with the monitor read last.
      if (CGridPanelItem *before = m_devices.value(uint(device))) before->setDevice(0);
      m_devices.insert(uint(device), item);
    }
    // The split is taken from the data manager; the SCRN attribute that writeLayout stores is not
    // read here.
    changeScreenNum(item->deviceId());
  }
  m_canvas->setPendingRect(QRect());
  return result;
}

bool CTVWall::savetoXML(const QString &path) {
  if (path.isNull()) return false;
  TiXmlDocument document;
  writeLayout(document);
  // The wall shown is not the layout the disk failed to read: it stays,
  // and the save fails as any other, with the read's error.
  if (path == m_unreadPath) {
    NoteSaveResult(path, false, m_readError);
    return false;
  }
  if (SaveXmlDocumentAtomic(document, path)) return true;
  qCWarning(lcTvWall) << "TV-wall layout not saved:" << path;
  return false;
}

int CTVWall::writeLayout(TiXmlDocument &document) const {
  // LinkEndChild hands the node to the document, which deletes it; the same holds for the elements
  // below.
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *root = new TiXmlElement("TVWALL");
  root->SetAttribute("WIDTH", m_frame->width());
  root->SetAttribute("HEIGHT", m_frame->height());
  int index = 0;
  const QMap<CGridPanelItem *, QRegion> &items = m_canvas->items();
  // The map is sorted by pointer, so INDEX is a running number without relation to a monitor's
  // place on the wall.
  for (auto it = items.cbegin(); it != items.cend(); ++it) {
    const QRect r = it.value().boundingRect();
    auto *monitor = new TiXmlElement("MONITOR");
    monitor->SetAttribute("INDEX", index++);
    monitor->SetAttribute("LEFT", r.left());
    monitor->SetAttribute("TOP", r.top());
    monitor->SetAttribute("WIDTH", r.width());
    monitor->SetAttribute("HEIGHT", r.height());
    monitor->SetAttribute("SCRN", it.key()->screenCount());
    // Written as text because the id is an unsigned long and TinyXML's integer overload takes an
    // int.
    monitor->SetAttribute("DEVID", std::to_string(it.key()->deviceId()).c_str());
    root->LinkEndChild(monitor);
  }
  document.LinkEndChild(root);
  return 0;
}

void CTVWall::changeEditMode(bool layout) {
  m_canvas->setEditMode(layout);
  SetWallGrips(m_frame, layout ? 2 : 0);
}

void CTVWall::setShowMessage(const QString &text, int device, int screen) {
  m_canvas->setShowMessage(text, device, screen);
}

// Keeps one monitor per decoder and one decoder per monitor. If 7 is on A and is dropped on B,
// which shows 9, A loses its device, the entries for 7 and 9 go, and 7 is entered for B. Dropping
// a decoder on its own monitor removes the entry and puts it back.
void CTVWall::onDecoderSeted(ulong device, ulong previous, CGridPanelItem *item) {
  if (CGridPanelItem *holder = m_devices.value(uint(device))) {
    if (holder != item) holder->setDevice(0);
    m_devices.remove(uint(device));
  }
  // The old decoder's entry goes only if it still points to this monitor; it may have been given
  // to another one.
  if (m_devices.value(uint(previous)) == item) m_devices.remove(uint(previous));
  m_devices.insert(uint(device), item);
  qCInfo(lcTvWall) << "decoder" << device << "on a monitor," << m_canvas->items().size()
                   << "monitors";
}

void CTVWall::changeScreenNum(ulong device, int division) {
  // A division of 0 means not given, and the data manager's value is used.
  if (division == 0) division = CDataManager::instance()->getOnlineDeviceValue(int(device));
  m_canvas->changeScreenNum(device, division);
}

void CTVWall::changeScreenNum(ulong device) { changeScreenNum(device, 0); }
