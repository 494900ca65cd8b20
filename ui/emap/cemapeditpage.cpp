/*
 * Edits the map configuration as one XML document held in memory, which goes to disk only on a
 * save. load() fills the picture list, the device tree and the map view from the file. The list
 * entries, the view and the page keep plain pointers into the document's tree, so they must be
 * emptied, deleted or set anew around its replacement. Adding, removing and clearing, like changes
 * reported by the view, set one changed flag, which a save or a recover resets. What load() could
 * not read is gathered in members, for the constructor to tell and for the save to act on.
 */
#include "cemapeditpage.h"

#include <tinyxml.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>

#include "cappcontext.h"
#include "ceditmapsources.h"
#include "cemapdlg.h"
#include "cinitlanguage.h"
#include "clistwidgetwithdrag.h"
#include "cmaplabelitem.h"
#include "cmapscene.h"
#include "cmapview.h"
#include "cmydevicelistmodemodel.h"
#include "cmyfiltertreeview.h"
#include "cpicturebutton.h"
#include "emapfile.h"
#include "emapplacetrace.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "tipsdlg.h"
#include "userprompts.h"
#include "wholefileread.h"

namespace {
const char kSkinFile[] = "OEMStyle.conf";
const char kButtonFile[] = "PicSetting.Conf";
constexpr int kEveryKindListMode = 15;
// Wide enough for an alarm input of a device two folders down, without a
// sideways scroll.
constexpr int kTreeMaxWidth = 240;
constexpr QSize kIconSize(130, 90);
// The entry is 20 pixels higher than its icon, which leaves room for the picture's name below it.
constexpr QSize kEntrySize(130, 110);
// Has to hold one row: 110 for the entry and 12 of spacing above and below make 134.
constexpr int kListHeight = 140;
constexpr int kListSpacing = 12;

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// The size of the first picture a style sheet names; empty when none loads.
QSize FirstPictureSize(const QString &style) {
  const int from = style.indexOf(QLatin1String("url("));
  if (from < 0) return {};
  // Cuts out what stands between the brackets, 4 being the length of "url(". In "image:url(a.png)"
  // from is 6 and to is 15, so 5 characters are taken from position 10, giving "a.png".
  const int to = style.indexOf(QLatin1Char(')'), from);
  return QPixmap(style.mid(from + 4, to - from - 4)).size();
}
}  // namespace

// The order matters: buildForm() makes the widgets that load() and applySkin() use, and
// tellUnreadFiles() comes last because it reports what load() gathered.
CEMapEditPage::CEMapEditPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CEMapEditPage"));
  buildForm();
  // The start value for a file without a GlobalID; load() replaces it with the file's number when
  // there is one.
  m_idCounter = kFirstGlobalId;
  cancelBtn->hide();
  // Swaps the two columns that buildForm() set. Adding a widget to the grid again moves it, so
  // nothing has to be taken out first.
  if (CAppContext::instance()->m_leftRight != 0) {
    m_grid->addWidget(m_deviceTreeView, 0, 0);
    m_grid->addWidget(widget, 0, 1);
  }
  load();
  connect(mapSourceList, &CListWidgetWithDrag::itemRclicked, this,
          &CEMapEditPage::listItemRclicked);
  label_3->setText(Tr("Emap.Name"));
  label->setText(Tr("Emap.Preview"));
  label_2->setText(Tr("Emap.Please drag the picture to emap for adding hot point"));
  newMapSource->setText(Tr("Emap.Add picture"));
  saveBtn->setText(Tr("Emap.Save"));
  clearBtn->setText(Tr("Emap.Clear"));
  backBtn->setText(Tr("Emap.Recover"));
  cancelBtn->setText(Tr("Emap.Cancel"));
  m_ctrl = false;
  m_changed = false;
  applySkin();
  if (CEMapDlg *window = CEMapDlg::mainWindowMap())
    connect(this, &CEMapEditPage::sig_updateMap, window, &CEMapDlg::onUpdateMap);
  tellUnreadFiles();
}

// Once, naming the file: a map file kept aside is not there to be told
// again, a picture that cannot be read is told once while the program runs.
void CEMapEditPage::tellUnreadFiles() {
  // Static, so that a page built later in the same run does not name the same picture again.
  static QSet<QString> picturesTold;
  QStringList lines;
  if (!m_fileKeptAside.isEmpty())
    lines << Tr("Tip.The map file could not be read; it is kept aside and the maps start empty.")
          << m_fileKeptAside;
  else if (m_fileBroken)
    lines << Tr("Tip.The map file cannot be read; it is kept aside when you save.")
          << EmapFilePath();
  else if (m_readError != 0)
    lines << Tr("Tip.The map file could not be read; it is left as it is:")
          << ReadFailureText(EmapFilePath(), m_readError);
  // Only the texts already told are dropped. m_fileBroken and m_readError stay, since the save
  // decides by them what to do with the file on disk.
  m_fileKeptAside.clear();
  QStringList pictures;
  for (const QString &path : qAsConst(m_unreadPictures))
    if (!picturesTold.contains(path)) pictures << path;
  m_unreadPictures.clear();
  if (!pictures.isEmpty()) {
    lines << Tr("Tip.These map pictures cannot be read, so their maps are not listed:") << pictures;
    for (const QString &path : qAsConst(pictures)) picturesTold.insert(path);
  }
  if (lines.isEmpty()) return;
  TipsDlg tips(this);
  tips.ShowTips(lines.join(QLatin1Char('\n')), Tr("System.Prompt"), true, 0);
}

// The view must go while the document still lives, because its items point into it. Left to Qt, it
// would be deleted as a child widget after m_document is gone. The model has no parent and the
// tree view does not own it, so it is deleted here too.
CEMapEditPage::~CEMapEditPage() {
  delete m_mapView;
  delete m_deviceModel;
}

// Lays out a grid of four rows: the map beside the device tree, the hint band, the picture list
// and the buttons. The lower three rows span both columns, so swapping the columns of the first
// row leaves them alone.
void CEMapEditPage::buildForm() {
  m_grid = new QGridLayout(this);
  m_grid->setSpacing(0);
  m_grid->setContentsMargins(0, 0, 0, 0);
  widget = new QWidget(this);
  widget->setObjectName(QStringLiteral("widget"));
  mapviewLayout = new QVBoxLayout(widget);
  mapviewLayout->setContentsMargins(0, 0, 0, 0);
  mapviewLayout->setSpacing(0);
  title = new QWidget(widget);
  title->setObjectName(QStringLiteral("title"));
  title->setFixedHeight(30);
  title->setAttribute(Qt::WA_StyledBackground);
  auto *titleRow = new QHBoxLayout(title);
  titleRow->setSpacing(10);
  titleRow->setContentsMargins(9, 0, 9, 0);
  label_3 = new QLabel(title);
  m_leMapName = new QLineEdit(title);
  m_leMapName->setObjectName(QStringLiteral("m_leMapName"));
  // The field only shows the name of the open map; showMapName() fills it and nothing is read back
  // from it.
  m_leMapName->setEnabled(false);
  label_4 = new QLabel(title);
  titleRow->addWidget(label_3);
  titleRow->addWidget(m_leMapName);
  titleRow->addWidget(label_4, 1);
  mapviewLayout->addWidget(title);
  m_deviceTreeView = new CMyFilterTreeView(this);
  m_deviceTreeView->setObjectName(QStringLiteral("m_deviceTreeView"));
  m_deviceTreeView->setMaximumWidth(kTreeMaxWidth);
  // The tree is a drag source only, so nothing can be dropped into it.
  m_deviceTreeView->setDragDropMode(QAbstractItemView::DragOnly);
  m_deviceTreeView->setDragEnabled(true);
  m_grid->addWidget(widget, 0, 0);
  m_grid->addWidget(m_deviceTreeView, 0, 1);

  mid = new QWidget(this);
  mid->setObjectName(QStringLiteral("mid"));
  mid->setMinimumHeight(30);
  mid->setAttribute(Qt::WA_StyledBackground);
  auto *midRow = new QHBoxLayout(mid);
  midRow->setContentsMargins(9, 0, 9, 0);
  label = new QLabel(mid);
  label_2 = new QLabel(mid);
  label_2->setObjectName(QStringLiteral("label_2"));
  // A long hint wraps rather than widen the page, and with it the window.
  label_2->setWordWrap(true);
  newMapSource = new CPictureButton(mid);
  newMapSource->setObjectName(QStringLiteral("newMapSource"));
  newMapSource->setMinimumSize(76, 20);
  midRow->addWidget(label);
  midRow->addWidget(label_2, 1);
  midRow->addWidget(newMapSource);
  m_grid->addWidget(mid, 1, 0, 1, 2);

  mapSourceList = new CListWidgetWithDrag(this);
  mapSourceList->setObjectName(QStringLiteral("mapSourceList"));
  mapSourceList->setFixedHeight(kListHeight);
  mapSourceList->setViewMode(QListView::IconMode);
  mapSourceList->setIconSize(kIconSize);
  mapSourceList->setSpacing(kListSpacing);
  // Keeps the pictures in one row that scrolls sideways, as the list has a fixed height.
  mapSourceList->setWrapping(false);
  mapSourceList->setResizeMode(QListView::Adjust);
  // The entries cannot be shifted inside the list; a drag with the mouse is started by
  // CListWidgetWithDrag itself.
  mapSourceList->setMovement(QListView::Static);
  m_grid->addWidget(mapSourceList, 2, 0, 1, 2);

  bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("bottom"));
  bottom->setMinimumHeight(35);
  bottom->setAttribute(Qt::WA_StyledBackground);
  auto *bottomRow = new QHBoxLayout(bottom);
  bottomRow->setSpacing(6);
  bottomRow->setContentsMargins(9, 0, 9, 0);
  bottomRow->addStretch(1);
  // The two arrays are matched by index, and their order is also the order of the buttons from
  // left to right. A new button needs an entry in both and a higher loop limit.
  const char *names[] = {"saveBtn", "clearBtn", "backBtn", "cancelBtn"};
  CPictureButton **buttons[] = {&saveBtn, &clearBtn, &backBtn, &cancelBtn};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = new CPictureButton(bottom);
    (*buttons[i])->setObjectName(QLatin1String(names[i]));
    (*buttons[i])->setFixedSize(100, 24);
    bottomRow->addWidget(*buttons[i]);
  }
  m_grid->addWidget(bottom, 3, 0, 1, 2);

  // The slots and object names fit the pattern of Qt's connectSlotsByName. The connections are
  // made by hand here, so calling that function as well would run these slots twice for one click.
  connect(newMapSource, &QToolButton::clicked, this, &CEMapEditPage::on_newMapSource_clicked);
  connect(saveBtn, &QToolButton::clicked, this, &CEMapEditPage::on_saveBtn_clicked);
  connect(clearBtn, &QToolButton::clicked, this, &CEMapEditPage::on_clearBtn_clicked);
  connect(backBtn, &QToolButton::clicked, this, &CEMapEditPage::on_backBtn_clicked);
  connect(mapSourceList, &QListWidget::itemActivated, this,
          &CEMapEditPage::on_mapSourceList_itemActivated);
}

void CEMapEditPage::applySkin() {
  CAppContext *c = CAppContext::instance();
  const QString skin = QLatin1String(kSkinFile);
  int w = 0, h = 0;
  // Also fills w and h with the button size from the skin; they start at 0, which stands for no
  // size given.
  const QString style = c->toolButtonStyle(QStringLiteral("MainWig_Operate_Btn"), &w, &h, false,
                                           false, QLatin1String(kButtonFile));
  // Without a size in the skin the buttons take their picture's, so the
  // picture is not tiled.
  const QSize size = w > 0 && h > 0 ? QSize(w, h) : FirstPictureSize(style);
  for (CPictureButton *b : {newMapSource, saveBtn, clearBtn, backBtn, cancelBtn}) {
    b->setStyleSheet(style);
    // Replaces the 100 by 24 that buildForm() set; that size stays when neither the skin nor the
    // picture gives one.
    if (!size.isEmpty()) b->setFixedSize(size);
  }
  const QString band = c->skinValue(QStringLiteral("/RarizIzid/TITLE_BKGround"), skin);
  // The selector limits the band to this one widget. Without it the labels and the name field
  // inside would take on the style as well.
  title->setStyleSheet(QStringLiteral("QWidget#title{%1}").arg(band));
  mid->setStyleSheet(QStringLiteral("QWidget#mid{%1}").arg(band));
  // The border property is appended directly, so a value in the skin must end with a semicolon for
  // both to apply.
  mapSourceList->setStyleSheet(c->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), skin) +
                               QStringLiteral("border:0px"));
  bottom->setStyleSheet(QStringLiteral("QWidget#bottom{%1}")
                            .arg(c->skinValue(QStringLiteral("/RarizIzid/TAIL_BKGround"), skin)));
}

// Runs at construction and again on a recover. The caller that recovers must delete the map view
// first, because the old document is freed here and the view's items point into it.
void CEMapEditPage::load() {
  // The entries hold pointers to elements of the old document, so they go before it does.
  mapSourceList->clear();
  auto *model = new CMyDeviceListModeModel(kEveryKindListMode);
  // The tree gets the new model before the old one is deleted and so does not refer to a freed
  // model.
  m_deviceTreeView->setModel(model);
  delete m_deviceModel;
  m_deviceModel = model;
  m_deviceTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_deviceTreeView->header()->setStretchLastSection(false);
  m_deviceTreeView->expandAll();
  // From here until they are set again below, m_imgInfo, m_globalId and m_mapInfo point to freed
  // elements when this is a reload.
  m_document.reset(new TiXmlDocument);
  // A file that cannot be read stays marked until a save has moved it aside.
  m_readError = 0;
  if (LoadEmapDocument(m_document.get(), &m_fileKeptAside, &m_readError) == EmapLoad::Broken &&
      m_fileKeptAside.isEmpty())
    m_fileBroken = true;
  TiXmlElement *root = m_document->RootElement();
  // May be null; the list then stays empty and addPicture() refuses new pictures.
  m_imgInfo = ChildElement(root, "IMGINFO");
  for (TiXmlElement *e = m_imgInfo ? m_imgInfo->FirstChildElement() : nullptr; e;
       e = e->NextSiblingElement())
    listPicture(e);
  m_globalId = ChildElement(root, "GlobalID");
  if (HasIntAttribute(m_globalId, "id")) m_idCounter = IntAttribute(m_globalId, "id");
  m_mapInfo = ChildElement(root, "MAPINFO");
  // True at the first load and after on_backBtn_clicked() has deleted the view.
  if (!m_mapView) {
    m_mapView = new CMapView(1, widget);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapView->setEmptyHint(Tr("Emap.Double-click a picture to open it as a map"));
    m_mapView->loadScenes(m_mapInfo, m_imgInfo);
    mapviewLayout->addWidget(m_mapView, 1);
    // Connected after loadScenes(), so a signal sent while the scenes are built cannot mark the
    // page as changed.
    connect(m_mapView, qOverload<void *>(&CMapView::itemClicked), this,
            &CEMapEditPage::mapItemClicked);
    connect(m_mapView, &CMapView::mapChanged, this, &CEMapEditPage::onMapChanged);
  }
}

// Adds one entry for an IMG element. An element without a usable path is skipped silently, while a
// picture that fails to load is logged and kept once in m_unreadPictures; neither gets an entry.
void CEMapEditPage::listPicture(TiXmlElement *image) {
  const QString path = EmapImagePath(TextAttribute(image, "image"));
  QPixmap picture;
  if (path.isEmpty()) return;
  if (!picture.load(path)) {
    qCWarning(lcEmap).noquote() << "map picture unreadable:" << path;
    if (!m_unreadPictures.contains(path)) m_unreadPictures << path;
    return;
  }
  auto *item = new CMyListWidgetItem(
      QIcon(picture.scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
      TextAttribute(image, "name"));
  // The entry points to the element but does not own it; whoever removes the element must delete
  // the entry too.
  item->setElement(image);
  item->setToolTip(TextAttribute(image, "desc"));
  item->setSizeHint(kEntrySize);
  mapSourceList->addItem(item);
}

bool CEMapEditPage::addPicture(const QString &imageName, const QString &name,
                               const QString &description) {
  if (!m_imgInfo || !IsPlainImageName(imageName)) return false;
  // Counted up before use, so GlobalID holds the last number given out. With 10005 in the file,
  // the new picture gets 10006, GlobalID becomes 10006, and the next picture gets 10007 even after
  // a reload.
  ++m_idCounter;
  auto *image = new TiXmlElement("IMG");
  image->SetAttribute("id", m_idCounter);
  image->SetAttribute("name", name.toUtf8().constData());
  image->SetAttribute("image", imageName.toUtf8().constData());
  image->SetAttribute("desc", description.toUtf8().constData());
  image->SetAttribute("parentid", 0);
  // The document owns the element from here on and frees it.
  m_imgInfo->LinkEndChild(image);
  if (m_globalId) m_globalId->SetAttribute("id", m_idCounter);
  // listPicture() returns nothing, so the number of entries before and after tells whether the
  // picture was accepted.
  const int before = mapSourceList->count();
  listPicture(image);
  // A picture refused here is told by the caller, not as one the file holds.
  m_unreadPictures.removeAll(EmapImagePath(imageName));
  if (mapSourceList->count() == before) return false;
  m_changed = true;
  TraceEmapPlaces(this);
  return true;
}

void CEMapEditPage::on_newMapSource_clicked() {
  CEditMapSources dialog;
  if (dialog.exec() != QDialog::Accepted) return;
  addPicture(dialog.imageName(), dialog.mapName(), dialog.description());
}

// A picture without a name shows the translated text of emptyKey instead of an empty field.
void CEMapEditPage::showMapName(TiXmlElement *image, const char *emptyKey) {
  const QString name = TextAttribute(image, "name");
  m_leMapName->setText(name.isEmpty() ? Tr(emptyKey) : name);
}

void CEMapEditPage::switchMapScene(TiXmlElement *image) {
  if (!HasIntAttribute(image, "id") || !m_mapView) return;
  // Only the id is filled in, linking the scene to its picture. The element is deleted here only
  // if the view refuses it; after a success it must not be touched as one's own.
  auto *scene = new TiXmlElement("SCENE");
  scene->SetAttribute("id", IntAttribute(image, "id"));
  if (!m_mapView->switchMapScene(scene)) {
    delete scene;
    return;
  }
  showMapName(image, "get map's name failed!");
  TraceEmapPlaces(this);
}

void CEMapEditPage::on_mapSourceList_itemActivated(QListWidgetItem *item) {
  // The cast holds because listPicture() fills this list with CMyListWidgetItem objects only.
  if (auto *entry = static_cast<CMyListWidgetItem *>(item)) switchMapScene(entry->element());
}

void CEMapEditPage::mapItemClicked(void *pointer) {
  // The signal carries the address as a CMapLabelItem cast to void, so it has to be cast back to
  // exactly that type. QGraphicsWidget has several bases, and another type could give a wrong
  // address.
  auto *item = static_cast<CMapLabelItem *>(pointer);
  // A plain click does nothing here; with Ctrl held, a click on a link opens the map it leads to.
  if (!m_ctrl || !item) return;
  TiXmlElement *element = item->element();
  if (!element || element->ValueStr() != "IIMG" || !HasIntAttribute(element, "id")) return;
  const int id = IntAttribute(element, "id");
  // The link stores the id of its picture, which is also the id of the scene to open.
  if (TiXmlElement *image = m_mapView->findImage(id)) {
    auto *scene = new TiXmlElement("SCENE");
    scene->SetAttribute("id", id);
    if (m_mapView->switchMapScene(scene))
      showMapName(image, "Emap.Get map's name failed!");
    else
      delete scene;
    return;
  }
  // The linked picture is no longer in the document, so the operator is asked whether the dead
  // link should go; the answer 1 removes it.
  TipsDlg tips(this);
  if (tips.ShowTips(Tr("Tip.Map source error!"), Tr("System.Prompt"), false, 0) == 1 &&
      m_mapView->currentScene())
    m_mapView->currentScene()->removeItem(static_cast<QGraphicsItem *>(item));
}

void CEMapEditPage::on_saveBtn_clicked() {
  if (!m_document) return;
  // The file's failure is named in this page's own message.
  CSaveFailureCollector failures;
  // The maps shown are not the file the disk failed to read: it stays.
  if (m_readError != 0) NoteSaveResult(EmapFilePath(), false, m_readError);
  // After a read error the save is not even tried, because the first condition already decides.
  // m_fileBroken tells the save that the old file has to be kept aside first. On failure the
  // changed flag stays set, so the edits still count as unsaved.
  if (m_readError != 0 || !SaveEmapDocument(*m_document, m_fileBroken)) {
    TipsDlg tips(this);
    tips.ShowTips(SaveFailedMessage(Tr("Tip.Save emap configure failed!"), failures.take()),
                  Tr("System.Prompt"), true, 0);
    return;
  }
  m_fileBroken = false;
  // Sent only after the file is written, as the map window reloads from it.
  emit sig_updateMap();
  m_changed = false;
  PostOperatorLog(Tr("Tip.Edit emap configure!"));
}

void CEMapEditPage::on_clearBtn_clicked() {
  if (!m_mapView || !m_mapView->currentScene()) return;
  // Empties the shown map only; the other maps and the picture list stay as they are.
  m_mapView->currentScene()->removeAll();
  m_changed = true;
}

void CEMapEditPage::on_backBtn_clicked() {
  if (!m_mapView || !m_mapView->currentScene()) return;
  // The id has to be read before the view is deleted. The view then goes before load() frees the
  // document, and the null pointer makes load() build a new one, in which the same map is shown
  // again.
  const int shown = m_mapView->currentId();
  delete m_mapView;
  m_mapView = nullptr;
  load();
  m_mapView->showScene(shown);
  m_changed = false;
}

void CEMapEditPage::onMapChanged() { m_changed = true; }

// Asks only when there are unsaved edits. The answer 1 saves; any other answer throws the edits
// away by reading the file again.
void CEMapEditPage::onShowWaringMesaage() {
  if (!m_changed) return;
  TipsDlg tips(this);
  if (tips.ShowTips(Tr("Tip.The map setting has changed,do you want to save now?"),
                    Tr("System.Prompt"), false, 0) == 1)
    on_saveBtn_clicked();
  else
    on_backBtn_clicked();
  m_changed = false;
}

void CEMapEditPage::listItemRclicked(CMyListWidgetItem *item) {
  if (!item) return;
  QMenu menu(mapSourceList);
  QAction *remove = menu.addAction(Tr("remove it"));
  // removeMapSource() takes the list's current entry and not this item. The two agree because the
  // list sends its current entry with the signal.
  connect(remove, &QAction::triggered, this, &CEMapEditPage::removeMapSource);
  menu.exec(QCursor::pos());
}

void CEMapEditPage::removeMapSource() {
  auto *entry = static_cast<CMyListWidgetItem *>(mapSourceList->currentItem());
  if (!entry) return;
  TiXmlElement *image = entry->element();
  // The id is read while the element still exists, since RemoveChild() below frees it. The scene
  // of the picture goes first, then the element, then the entry that points to it.
  if (HasIntAttribute(image, "id") && m_mapView) m_mapView->removeScene(IntAttribute(image, "id"));
  if (image && m_imgInfo) m_imgInfo->RemoveChild(image);
  // Deleting the item also takes it out of the list widget.
  delete entry;
  m_changed = true;
}

void CEMapEditPage::keyPressEvent(QKeyEvent *event) {
  // Remembered for mapItemClicked(), which gets no keyboard state with its signal.
  if (event->key() == Qt::Key_Control) m_ctrl = true;
  QWidget::keyPressEvent(event);
}

void CEMapEditPage::keyReleaseEvent(QKeyEvent *event) {
  // The release of whichever key ends the Ctrl state.
  m_ctrl = false;
  QWidget::keyReleaseEvent(event);
}

void CEMapEditPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  TraceEmapPlaces(this);
}
