/*
 * Shows the stored maps as a tree beside a map view and passes alarms on to that view. The
 * constructor builds the form, loads the map document, applies the skin and then connects the
 * alarm signal. Each load refills m_document, hands its elements to the view and lists the tree
 * from them, so the view needs fresh elements after a load and has to go before the document does.
 * Clicks in the tree or on a map link switch the scene shown. When devices are deleted, their
 * entries leave the tree without the file being read again.
 */
#include "cemapdlg.h"

#include <tinyxml.h>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cmaplabelitem.h"
#include "cmapscene.h"
#include "cmapview.h"
#include "cpicturebutton.h"
#include "ctopmovewiget.h"
#include "devicetexts.h"
#include "emapfile.h"
#include "zdynlib.h"
#include "zxmlfile.h"

namespace {
const char kSkinFile[] = "OEMStyle.conf";
const char kButtonFile[] = "PicSetting.Conf";
constexpr int kTreeWidth = 210;
constexpr int kStatusHeight = 25;
constexpr int kTitleMinHeight = 40;
constexpr int kTitleMaxHeight = 64;
constexpr int kBrandedSkin = 2;

// Not owned. The destructor clears it when it points to the window being destroyed, so
// mainWindowMap does not return a dead window.
CEMapDlg *g_mainWindowMap = nullptr;

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// The two tests handed to removeDeviceEntries: this one compares with the deleted id, the next
// ignores that argument and asks the catalogue.
bool DeviceIs(int device, long deleted) { return device == deleted; }
bool DeviceMissing(int device, long) {
  DEVICE_INFO *info = CDataManager::instance()->getDevice(device);
  // What getDevice returned is given back at once; afterwards the pointer is only compared with
  // null, not followed.
  if (info) ReleaseDevice(info);
  return !info;
}
}  // namespace

CEMapDlg *CEMapDlg::mainWindowMap() { return g_mainWindowMap; }
void CEMapDlg::setMainWindowMap(CEMapDlg *window) { g_mainWindowMap = window; }

CEMapDlg::CEMapDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CEMapDlg"));
  buildForm();
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(Tr("Emap.Emap"));
  m_topWidget->installEventFilter(this);
  TextLogoWidget->installEventFilter(this);
  TextLogoWidget->setStyleSheet(QStringLiteral("QWidget{background-image:url(%1/../Resources/"
                                               "DEZErerAdod.uze);}")
                                    .arg(zplatform::executableDir()));
  CAppContext *context = CAppContext::instance();
  // Filled before loadFile, because listScene takes the tree icons from this list by the two
  // indexes set below.
  m_icons << QIcon(context->iconSetting(QStringLiteral("map"), QStringLiteral("MainWnd")))
          << QIcon(context->iconSetting(QStringLiteral("CameraConnected"),
                                        QStringLiteral("MainWnd")));
  m_mapIcon = 0;
  m_cameraIcon = 1;
  loadFile();
  m_structureTree->setVisible(true);
  applySkin();
  // The default connection type decides by thread: an alarm emitted on another thread is queued to
  // the GUI thread, one emitted on the GUI thread runs the slot before the emit returns. It is
  // made after loadFile, which has built the view by then.
  connect(this, &CEMapDlg::sig_emapAlarm, this, &CEMapDlg::onEmapAlarm);
}

CEMapDlg::~CEMapDlg() {
  if (g_mainWindowMap == this) g_mainWindowMap = nullptr;
  // Deleted by hand because of the order of destruction: m_document is freed as a member before
  // QWidget deletes its children, so the view would otherwise outlive the XML elements that
  // loadScenes gave it.
  delete m_mapView;
  m_mapView = nullptr;
}

void CEMapDlg::buildForm() {
  resize(830, 516);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  topWiget = new QWidget(this);
  topWiget->setObjectName(QStringLiteral("topWiget"));
  topWiget->setMinimumHeight(kTitleMinHeight);
  topWiget->setMaximumHeight(kTitleMaxHeight);
  auto *top = new QHBoxLayout(topWiget);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  TextLogoWidget = new CTopMoveWiget(topWiget);
  TextLogoWidget->setObjectName(QStringLiteral("TextLogoWidget"));
  TextLogoWidget->setMinimumSize(400, 20);
  TextLogoWidget->setMaximumSize(400, 40);
  m_topWidget = new CTopMoveWiget(topWiget);
  m_topWidget->setObjectName(QStringLiteral("m_topWidget"));
  top->addWidget(TextLogoWidget);
  top->addWidget(m_topWidget, 1);
  // In no layout of m_topWidget: eventFilter moves it to the right edge, and applySkin sets its
  // size.
  sysButton = new QWidget(m_topWidget);
  sysButton->setObjectName(QStringLiteral("sysButton"));
  m_sysbtnLayout = new QHBoxLayout(sysButton);
  m_sysbtnLayout->setContentsMargins(0, 0, 0, 0);
  m_sysbtnLayout->addStretch(1);
  Minibtn = new CPictureButton(sysButton);
  maxBtn = new CPictureButton(sysButton);
  closeBtn = new CPictureButton(sysButton);
  Minibtn->setObjectName(QStringLiteral("Minibtn"));
  maxBtn->setObjectName(QStringLiteral("maxBtn"));
  closeBtn->setObjectName(QStringLiteral("closeBtn"));
  maxBtn->setCheckable(true);
  for (CPictureButton *b : {Minibtn, maxBtn, closeBtn}) m_sysbtnLayout->addWidget(b);
  outer->addWidget(topWiget);

  auto *middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  m_structureTree = new QTreeWidget(this);
  m_structureTree->setObjectName(QStringLiteral("m_structureTree"));
  m_structureTree->setFixedWidth(kTreeWidth);
  m_structureTree->setColumnCount(1);
  m_structureTree->header()->hide();
  m_mapWidget = new QWidget(this);
  m_mapWidget->setObjectName(QStringLiteral("m_mapWidget"));
  m_mapWidget->setAttribute(Qt::WA_StyledBackground);
  m_mapLayout = new QHBoxLayout(m_mapWidget);
  m_mapLayout->setContentsMargins(1, 1, 1, 1);
  middle->addWidget(m_structureTree);
  middle->addWidget(m_mapWidget, 1);
  outer->addLayout(middle, 1);
  statusBar = new QWidget(this);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  statusBar->setFixedHeight(kStatusHeight);
  statusBar->setAttribute(Qt::WA_StyledBackground);
  outer->addWidget(statusBar);

  connect(Minibtn, &QToolButton::clicked, this, &CEMapDlg::on_Minibtn_clicked);
  connect(maxBtn, &QToolButton::clicked, this, &CEMapDlg::on_maxBtn_clicked);
  connect(closeBtn, &QToolButton::clicked, this, &CEMapDlg::on_closeBtn_clicked);
}

void CEMapDlg::applySkin() {
  CAppContext *c = CAppContext::instance();
  const QString skin = QLatin1String(kSkinFile);
  m_topWidget->setStyleSheet(
      QStringLiteral("QWidget#m_topWidget{\t\tbackground-image:url(%1);}")
          .arg(c->iconSetting(QStringLiteral("titleBack"), QStringLiteral("MainWnd"))));
  const QString border = c->m_borderColorText;
  m_structureTree->setStyleSheet(
      QStringLiteral("QTreeWidget{border:1px solid %1;%2}")
          .arg(border, c->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), skin)));
  m_mapWidget->setStyleSheet(
      QStringLiteral("QWidget#m_mapWidget{border:1px solid %1;%2}")
          .arg(border, c->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), skin)));
  const QPair<CPictureButton *, const char *> buttons[] = {{Minibtn, "MainWig_Min_Btn"},
                                                           {closeBtn, "MainWig_Close_Btn"},
                                                           {maxBtn, "MainWig_MaxNorm_Chk"}};
  for (const auto &b : buttons) {
    // toolButtonStyle may give a size through w and h; while either is 0 the button keeps its
    // size. The single-button size further down, when both its numbers are positive, replaces this
    // one for all three buttons.
    int w = 0, h = 0;
    b.first->setStyleSheet(c->toolButtonStyle(QLatin1String(b.second), &w, &h, false, false,
                                              QLatin1String(kButtonFile)) +
                           QStringLiteral("QToolButton{border:0px;border-radius:0px;}"));
    if (w > 0 && h > 0) b.first->setFixedSize(w, h);
  }
  if (c->oemType() == kBrandedSkin) TextLogoWidget->setMinimumSize(465, 40);
  if (c->m_sysButtonWidth > 0 && c->m_sysButtonHeight > 0)
    sysButton->setFixedSize(c->m_sysButtonWidth, c->m_sysButtonHeight);
  if (c->m_sysButtonSingleWidth > 0 && c->m_sysButtonSingleHeight > 0) {
    for (CPictureButton *b : {Minibtn, maxBtn, closeBtn})
      b->setFixedSize(c->m_sysButtonSingleWidth, c->m_sysButtonSingleHeight);
  }
  m_sysbtnLayout->setSpacing(c->m_sysButtonSpace);
  topWiget->setStyleSheet(c->skinValue(QStringLiteral("/RarizIzid/mainwidget_topWiget"), skin));
  statusBar->setStyleSheet(c->skinValue(QStringLiteral("/RarizIzid/mainwidget_statusBar"), skin));
  // Comes last, since the button sizes and the spacing set above decide how wide the row is. A
  // fixed size set from the context still holds.
  sysButton->adjustSize();
}

void CEMapDlg::EmitEmapAlarm(ulong device, int channel, int channelType, int on) {
  emit sig_emapAlarm(device, channel, channelType, on);
}

// An end travels through the same signal as a start, so the two arrive in the order in which one
// thread sent them. The second argument is ignored.
void CEMapDlg::EmitEmapAlarmEnd(ulong device, int) { emit sig_emapAlarm(device, 0, -1, 0); }

void CEMapDlg::onEmapAlarm(ulong device, int channel, int channelType, int on) {
  if (m_mapView) m_mapView->on_emapAlarm(device, channel, channelType, on);
}

void CEMapDlg::loadFile() {
  if (!m_document) m_document.reset(new TiXmlDocument);
  // A file that cannot be read goes aside at once and is named in the
  // notice after the login: the next start finds none to tell again.
  QString keptAside;
  int readError = 0;
  // A failed read is only noted; rebuild runs after any result and shows what the document then
  // holds.
  if (LoadEmapDocument(m_document.get(), &keptAside, &readError) == EmapLoad::ReadFailed)
    NoteStoreUnread(EmapFilePath(), readError);
  CDataManager::instance()->noteStoreKeptAside(keptAside);
  rebuild();
}

void CEMapDlg::onUpdateMap() { loadFile(); }

void CEMapDlg::rebuild() {
  m_listedIds.clear();
  TiXmlElement *root = m_document->RootElement();
  TiXmlElement *images = ChildElement(root, "IMGINFO");
  // Points into m_document and is valid until the next load, so it is fetched again on each
  // rebuild.
  m_mapInfo = ChildElement(root, "MAPINFO");
  if (!m_mapView) {
    m_mapView = new CMapView(0, this);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapLayout->addWidget(m_mapView);
    m_mapView->loadScenes(m_mapInfo, images);
    // Connected only when the view is first made. Later loads reuse the view and the tree, and
    // connecting again would run each handler twice per click.
    connect(m_mapView, qOverload<void *>(&CMapView::itemClicked), this, &CEMapDlg::mapItemClicked);
    connect(m_structureTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { onTreeItemClicked(item); });
  } else {
    // Read before loadScenes replaces the scenes, so that the operator gets the same map and
    // centre back after a reload. An id of 0 or less means there is none to restore.
    const int shown = m_mapView->currentId();
    const QPoint centre = m_mapView->keptCentre();
    m_mapView->loadScenes(m_mapInfo, images);
    m_structureTree->clear();
    if (shown > 0) m_mapView->switchMapScene(shown, centre);
  }
  if (!m_mapInfo) return;
  for (TiXmlElement *e = m_mapInfo->FirstChildElement("SCENE"); e;
       e = e->NextSiblingElement("SCENE"))
    listScene(e);
}

void CEMapDlg::listScene(TiXmlElement *scene) {
  if (!HasIntAttribute(scene, "id")) return;
  const int id = IntAttribute(scene, "id");
  // The first scene with an id wins: ids 3, 5, 3 give two entries.
  if (m_listedIds.contains(id)) return;
  auto *entry = new QTreeWidgetItem(m_structureTree);
  m_listedIds.append(id);
  // The view looks the picture up in what loadScenes gave it, which is why rebuild loads the view
  // before listing scenes.
  TiXmlElement *image = m_mapView->findImage(id);
  if (!image) return;
  entry->setText(0, TextAttribute(image, "name"));
  entry->setData(0, kKindRole, QStringLiteral("SCENE"));
  entry->setData(0, kIdRole, id);
  entry->setIcon(0, m_icons.value(m_mapIcon));
  for (TiXmlElement *e = scene->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!HasIntAttribute(e, "id")) continue;
    const std::string kind = e->ValueStr();
    const int childId = IntAttribute(e, "id");
    QTreeWidgetItem *child = nullptr;
    if (kind == "IDEV") {
      DEVICE_INFO *device = CDataManager::instance()->getDevice(childId);
      if (!device) continue;
      const int channel = IntAttribute(e, "channel");
      // Channels are stored from 0 and shown from 1: channel 0 of a device shown as "Gate" reads
      // "Gate:1". With channelType 0 the translated "AlarmChannel" goes before the number; a
      // missing channelType counts as 1.
      const QString text = IntAttribute(e, "channelType", 1) != 0
                               ? QStringLiteral("%1:%2").arg(DeviceText(*device)).arg(channel + 1)
                               : QStringLiteral("%1:%2%3")
                                     .arg(DeviceText(*device), Tr("AlarmChannel"))
                                     .arg(channel + 1);
      ReleaseDevice(device);
      child = new QTreeWidgetItem(entry);
      child->setText(0, text);
      child->setData(0, kKindRole, QStringLiteral("IDEV"));
      child->setData(0, kIdRole, childId);
      child->setIcon(0, m_icons.value(m_cameraIcon));
    } else if (kind == "IIMG") {
      child = new QTreeWidgetItem(entry);
      child->setData(0, kKindRole, QStringLiteral("IIMG"));
      if (TiXmlElement *linked = m_mapView->findImage(childId)) {
        child->setText(0, TextAttribute(linked, "name"));
        child->setData(0, kIdRole, childId);
        child->setIcon(0, m_icons.value(m_mapIcon));
      } else {
        // The linked picture was removed; the stored copy of its name stays.
        child->setText(0, TextAttribute(e, "name"));
      }
    } else {
      continue;
    }
    // Reached by device and map-link entries alike. The position stays text here and becomes a
    // number in onTreeItemClicked, where text that is no number counts as 0.
    child->setData(0, kPosXRole, TextAttribute(e, "posx"));
    child->setData(0, kPosYRole, TextAttribute(e, "posy"));
  }
}

void CEMapDlg::onTreeItemClicked(QTreeWidgetItem *item) {
  if (!item || !m_mapView) return;
  const QString kind = item->data(0, kKindRole).toString();
  if (kind == QLatin1String("SCENE")) {
    m_mapView->showScene(item->data(0, kIdRole).toInt());
    return;
  }
  QTreeWidgetItem *parent = item->parent();
  // An entry without a kind is one that listScene left when it found no picture for the scene; it
  // has nothing to open.
  if (kind.isEmpty() || !parent) return;
  // A hot point belongs to its parent's map, so that map is shown first and the point centred on
  // it afterwards. For a map link this opens the map holding the link, not the linked one.
  m_mapView->showScene(parent->data(0, kIdRole).toInt());
  m_mapView->centerOnPoint(item->data(0, kPosXRole).toString().toInt(),
                           item->data(0, kPosYRole).toString().toInt());
}

void CEMapDlg::mapItemClicked(void *pointer) {
  auto *item = static_cast<CMapLabelItem *>(pointer);
  // The view sends its items as untyped pointers; only a link to another map leads on, clicks on
  // other kinds are dropped here.
  if (!item || !m_mapView || item->kind() != CMapLabelItem::kKindMapLink) return;
  m_mapView->showScene(MapKeyOwner(item->key()));
}

int CEMapDlg::removeDeviceEntries(bool (*gone)(int, long), long deleted) {
  int removed = 0;
  for (int i = 0; i < m_structureTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *map = m_structureTree->topLevelItem(i);
    // j moves on only when nothing was deleted. Deleting an item takes it out of its parent, so
    // the next one slides into its place: with child 1 of 0, 1, 2 gone, the old 2 is the new 1 and
    // is tested next.
    for (int j = 0; j < map->childCount();) {
      QTreeWidgetItem *child = map->child(j);
      if (child->data(0, kKindRole).toString() == QLatin1String("IDEV") &&
          gone(child->data(0, kIdRole).toInt(), deleted)) {
        delete child;
        ++removed;
      } else {
        ++j;
      }
    }
  }
  return removed;
}

void CEMapDlg::slot_DelDevice(long device, long) {
  // The scene is redrawn only if the tree held an entry of the device, while its alarms are
  // dropped in either case.
  if (removeDeviceEntries(&DeviceIs, device) > 0 && m_mapView) m_mapView->refreshScene();
  // Its alarms can no longer end through the linkage.
  if (m_mapView) m_mapView->AllAlarmMiss(ulong(device));
}

// The group id is not used: entries go when the catalogue no longer knows their device, so the
// devices must have left the catalogue before this runs.
void CEMapDlg::slot_DelGroupOrg(long) { removeDeviceEntries(&DeviceMissing, 0); }

void CEMapDlg::on_Minibtn_clicked() { showMinimized(); }

void CEMapDlg::on_maxBtn_clicked(bool on) {
  if (on) {
    // Saved before the window grows, since geometry() would afterwards give the enlarged rectangle
    // and there would be no way back. The enlarging is done by geometry alone, so the window state
    // does not change.
    m_normalRect = geometry();
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  } else {
    setGeometry(m_normalRect);
  }
}

// Hides without destroying, so the window keeps its maps and goes on taking alarms until it is
// shown again.
void CEMapDlg::on_closeBtn_clicked() { hide(); }

bool CEMapDlg::eventFilter(QObject *watched, QEvent *event) {
  // Keeps the window buttons one pixel off the right edge: a title 430 wide and buttons 100 wide
  // give x = 329. The event still goes on to the base class, so the title widget handles its own
  // resize.
  if (watched == m_topWidget && event->type() == QEvent::Resize)
    sysButton->move(m_topWidget->width() - sysButton->width() - 1, 0);
  return QDialog::eventFilter(watched, event);
}

void CEMapDlg::showEvent(QShowEvent *event) { QDialog::showEvent(event); }
