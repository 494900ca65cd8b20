/*
 * Shows the result list of a record search and turns clicks on its rows into playback and download
 * requests. Results are copied into a row list, and the table is rebuilt from it; the number cell
 * of a row holds the index back into that list, so every action resolves a table row to its entry
 * first. One set of methods serves a single row and the ticked rows alike: a row number of zero or
 * more means that row, a negative one means the ticks. Playback leaves by signal, while downloads
 * go as tasks to a sink that may take or refuse them. Device and local searches share the table,
 * and the texts of the last search of each are kept so that switching the source can restore them.
 */
#include "csearchresultframe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdownloadlist.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "csplitter.h"
#include "devicetitle.h"
#include "recordlog.h"
#include "recordrules.h"
#include "tipsdlg.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// The number cell stores its index into m_rows under this role; FillResultTable writes it and
// Entry reads it back.
constexpr int kRowRole = Qt::WhatsThisRole;
constexpr int kContentExtra = 92;
constexpr const char *kTimeFormat = "yyyy.MM.dd hh:mm:ss";

QLabel *Label(QWidget *parent, const char *name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

// The cell knows nothing of the entry, only its row number, which it passes on with both signals.
// The row is fixed at construction, so the table has to be rebuilt rather than reordered when rows
// change.
COpratingCell::COpratingCell(int row, QWidget *parent, bool withDownload)
    : QWidget(parent), m_row(row) {
  auto *layout = new QHBoxLayout(this);
  QFont font = this->font();
  font.setBold(true);
  font.setUnderline(true);
  auto link = [this, &font](const char *key) {
    auto *b = new QToolButton(this);
    b->setFont(font);
    b->setCursor(Qt::OpenHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{border:0px;color:blue}"));
    b->setText(Tr(key));
    return b;
  };
  m_play = link("Playback.Play");
  layout->addWidget(m_play);
  if (withDownload) {
    m_download = link("Playback.Download");
    layout->addWidget(m_download);
    connect(m_download, &QToolButton::clicked, this, &COpratingCell::onDowload);
  } else {
    // With one link alone, the expanding spacer takes up the rest of the cell and keeps the link
    // at the left edge.
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  }
  connect(m_play, &QToolButton::clicked, this, &COpratingCell::onPlay);
}

void COpratingCell::onPlay() { emit play(m_row); }
void COpratingCell::onDowload() { emit download(m_row); }

// BuildForm has to run first, since the connections below need the buttons and the splitter it
// creates.
CSearchResultFrame::CSearchResultFrame(QWidget *parent) : CTitleDialog(parent) {
  BuildForm();
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
  setTitle(Tr("Playback.Query Condition"));
  setWindowTitle(Tr("Playback.Query Condition"));
  connect(m_btnSelAll, &QToolButton::clicked, this, &CSearchResultFrame::slot_onSelectAll);
  connect(m_btnPlayAll, &QToolButton::clicked, this, &CSearchResultFrame::slot_PlayAll);
  connect(m_btnDownLoad, &QToolButton::clicked, this, &CSearchResultFrame::slot_DownAll);
  connect(m_splitter, QOverload<int, int>::of(&QSplitter::splitterMoved), this,
          QOverload<int, int>::of(&CSearchResultFrame::resizeHeader));
  // This overload hands over the sizes itself and leaves the content width alone, whereas the
  // plain QSplitter signal above also refits the content.
  connect(m_splitter, QOverload<QList<int> &>::of(&CSplitter::splitterMoved), this,
          [this](QList<int> &sizes) { resizeHeader(sizes, false); });
}

void CSearchResultFrame::BuildForm() {
  CAppContext *context = CAppContext::instance();
  auto *form = new QWidget(this);
  form->setObjectName(QStringLiteral("CSearchResultFrame"));
  form->setMinimumSize(672, 546);
  form->setAttribute(Qt::WA_StyledBackground);
  form->setStyleSheet(QStringLiteral("QWidget#CSearchResultFrame{%1}")
                          .arg(context->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"),
                                                  QStringLiteral("OEMStyle.conf"))));
  m_contentLayout->addWidget(form);
  auto *vertical = new QVBoxLayout(form);
  vertical->setObjectName(QStringLiteral("verticalLayout"));
  vertical->setContentsMargins(9, 9, 9, 9);
  QLabel *heading = Label(form, "m_lbSearch", Tr("Playback.Query Condition"));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSize(10);
  heading->setFont(bold);
  vertical->addWidget(heading);

  auto *top = new QFrame(form);
  top->setObjectName(QStringLiteral("top"));
  top->setMinimumSize(654, 56);
  auto *grid = new QGridLayout(top);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->addWidget(Label(top, "m_lbSearchSource", Tr("Playback.Query Source:")), 0, 0);
  m_lbSource = Label(top, "m_lbSource", Tr("Playback.Query Device"));
  grid->addWidget(m_lbSource, 0, 1);
  grid->addWidget(Label(top, "m_lbSearchChn", Tr("Playback.Query Channel:")), 1, 0);
  m_lbChannel = Label(top, "m_lbChannel", QString());
  grid->addWidget(m_lbChannel, 1, 1);
  grid->addWidget(Label(top, "m_lbSearchTime", Tr("Playback.Query Time:")), 2, 0);
  m_lbTime = Label(top, "m_lbTime", QString());
  grid->addWidget(m_lbTime, 2, 1);
  grid->setColumnStretch(1, 1);
  m_btnSelAll = new CPictureButton(top);
  m_btnSelAll->setObjectName(QStringLiteral("m_btnSelAll"));
  m_btnSelAll->setText(Tr("Playback.Sel All"));
  m_btnSelAll->setCheckable(true);
  m_btnPlayAll = new CPictureButton(top);
  m_btnPlayAll->setObjectName(QStringLiteral("m_btnPlayAll"));
  m_btnPlayAll->setText(Tr("Playback.Play Selected"));
  m_btnDownLoad = new CPictureButton(top);
  m_btnDownLoad->setObjectName(QStringLiteral("m_btnDownLoad"));
  m_btnDownLoad->setText(Tr("Playback.Down Selected"));
  // The buttons take columns 2 to 4 of the row with the query time; column 1 has the only stretch,
  // so they stay at the right.
  int column = 2;
  for (CPictureButton *b : {m_btnSelAll, m_btnPlayAll, m_btnDownLoad}) {
    b->setMinimumSize(72, 20);
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));
    grid->addWidget(b, 2, column++);
  }
  // Stays hidden until slot_onSearched reports a source other than local.
  m_btnDownLoad->hide();
  vertical->addWidget(top);
  auto *line = new QFrame(form);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  vertical->addWidget(line);

  m_scrollArea = new QScrollArea(form);
  m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
  m_scrollArea->setWidgetResizable(true);
  m_scrollArea->setStyleSheet(
      QStringLiteral("QScrollArea#scrollArea{border:1px solid rgb(176,176,176);border-radius:4px;"
                     "border-top:0px;border-right:2px;border-bottom:2px;}"));
  // Created without a parent: the scroll area becomes its owner in setWidget below.
  m_bottom = new QWidget;
  m_bottom->setObjectName(QStringLiteral("bottom"));
  m_bottom->resize(650, 412);
  auto *inner = new QVBoxLayout(m_bottom);
  inner->setObjectName(QStringLiteral("verticalLayout_2"));
  inner->setSpacing(0);
  inner->setContentsMargins(0, 0, 0, 0);
  m_splitter = new CSplitter(m_bottom);
  m_splitter->setObjectName(QStringLiteral("m_splitter"));
  m_splitter->setOrientation(Qt::Horizontal);
  m_splitter->setHandleWidth(1);
  m_splitter->setMinimumHeight(19);
  QLabel *no = Label(m_splitter, "m_headerNO", Tr("Playback.No"));
  no->setMinimumWidth(65);
  no->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  QLabel *file = Label(m_splitter, "m_headerFile", Tr("Playback.File"));
  m_headerFile = file;
  file->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QLabel *play = Label(m_splitter, "m_headerPlay", Tr("Playback.Play"));
  play->setMinimumWidth(200);
  // The order matters: splitter parts 0, 1 and 2 are matched by index to the table columns in
  // resizeHeader.
  for (QLabel *h : {no, file, play}) {
    m_splitter->addWidget(h);
    h->setAlignment(Qt::AlignCenter);
  }
  m_splitter->setStretchFactor(1, 1);
  inner->addWidget(m_splitter);
  // The one row made here has no items, so Entry gives null for it until FillResultTable rebuilds
  // the table.
  m_tableWidget = new QTableWidget(1, 3, m_bottom);
  m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
  m_tableWidget->setColumnWidth(0, 50);
  m_tableWidget->setFocusPolicy(Qt::NoFocus);
  m_tableWidget->setAlternatingRowColors(true);
  m_tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tableWidget->horizontalHeader()->hide();
  m_tableWidget->verticalHeader()->hide();
  m_tableWidget->horizontalHeader()->setHighlightSections(false);
  m_tableWidget->verticalHeader()->setHighlightSections(false);
  // Its header is the splitter above it: the scroll area moves both sideways
  // together, so the table itself only scrolls down (its vertical bar would
  // otherwise leave a bar for the last few pixels of the columns).
  m_tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inner->addWidget(m_tableWidget);
  m_scrollArea->setWidget(m_bottom);
  vertical->addWidget(m_scrollArea);
}

QString CSearchResultFrame::ChannelText() const { return m_lbChannel->text(); }
QString CSearchResultFrame::TimeText() const { return m_lbTime->text(); }

// Returns null for a row outside the table, a row without a number cell, or an index that no
// longer fits m_rows. The pointer leads into m_rows and must not be kept beyond the next change of
// that list.
const RecordFileInfo *CSearchResultFrame::Entry(int row) const {
  if (row < 0 || row >= m_tableWidget->rowCount()) return nullptr;
  QTableWidgetItem *cell = m_tableWidget->item(row, 0);
  if (!cell) return nullptr;
  bool ok = false;
  const int index = cell->data(kRowRole).toInt(&ok);
  return ok && index >= 0 && index < m_rows.size() ? &m_rows[index] : nullptr;
}

// An empty result leaves the list, the source and the table as they are; emptying the table is the
// task of slot_ClearResult.
void CSearchResultFrame::slot_InsertRecords(RecordList result) {
  if (result.isEmpty()) return;
  // The first entry speaks for the whole result. The source is set here directly, so the labels
  // are not switched as SetQuerySource would do.
  m_source = result.first().localFlag != 0 ? 1 : 0;
  // Local results are kept apart because SetQuerySource refills the table from them; for device
  // results it emits a signal instead.
  if (m_source == 1) m_local = result;
  m_rows = result;
  FillResultTable();
}

// Dropping all rows first also deletes their items and cell widgets, and with them the connections
// of the old cells. Ticks do not survive a refill.
void CSearchResultFrame::FillResultTable() {
  m_tableWidget->setRowCount(0);
  // A search finds recordings or pictures, never both: the column is named
  // after what it lists.
  if (!m_rows.isEmpty())
    m_headerFile->setText(
        Tr(m_rows.front().pictureFlag != 0 ? "Playback.Picture File" : "Playback.File"));
  for (int i = 0; i < m_rows.size(); ++i) {
    const RecordFileInfo &entry = m_rows[i];
    m_tableWidget->insertRow(i);
    auto *number = new QTableWidgetItem(QString::number(i + 1));
    number->setCheckState(Qt::Unchecked);
    // The text counts from 1 and the index from 0: the first row shows 1 and stores 0.
    number->setData(kRowRole, i);
    m_tableWidget->setItem(i, 0, number);
    m_tableWidget->setItem(i, 1, new QTableWidgetItem(recordrules::ResultRowText(entry)));
    // Whether the list is local is read from the first row, but the permission is checked for each
    // entry, so one list can hold rows with and without the download link.
    const bool withDownload = m_rows.front().localFlag == 0 && DownloadAllowed(entry);
    auto *cell = new COpratingCell(i, m_tableWidget, withDownload);
    connect(cell, &COpratingCell::play, this, &CSearchResultFrame::slot_btnPlay);
    if (withDownload)
      connect(cell, &COpratingCell::download, this, &CSearchResultFrame::slot_btnDown);
    m_tableWidget->setCellWidget(i, 2, cell);
  }
  qCInfo(lcRecord, "result list: %d rows", int(m_rows.size()));
}

// An unknown device leaves every label unchanged. The title is read before the record is released,
// since the record must not be used afterwards. Channels count from 0 and are shown from 1, so
// channel 0 of a device titled Gate reads Gate:1.
void CSearchResultFrame::slot_onSearched(long device, int channel, QString time, int source) {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(int(device));
  if (!record) return;
  const QString name = DeviceTitle(record);
  ReleaseDevice(record);
  m_btnDownLoad->setVisible(source != 1);  // local records are not downloaded
  const QString text = QStringLiteral("%1:%2").arg(name, QString::number(channel + 1));
  m_lbChannel->setText(text);
  m_lbTime->setText(time);
  // Only sources 0 and 1 are remembered for SetQuerySource; any other value, such as -1, changes
  // the shown texts alone.
  if (source == 0) {
    m_devChannel = text;
    m_devTime = time;
  } else if (source == 1) {
    m_localChannel = text;
    m_localTime = time;
  }
  // setChecked does not emit clicked, so this resets the button without touching the ticks in the
  // table.
  m_btnSelAll->setChecked(false);
}

// Passes -1 as the source: the range is shown and the download button appears, but the remembered
// device and local texts stay as they were.
void CSearchResultFrame::slot_chanelListChange(long device, int channel, QDateTime start,
                                               QDateTime end, int) {
  slot_onSearched(
      device, channel,
      QStringLiteral("%1-%2").arg(start.toString(kTimeFormat), end.toString(kTimeFormat)), -1);
}

// Only the table is emptied. m_rows and m_local keep their entries, but with no table rows Entry
// finds none of them, so nothing can be chosen.
void CSearchResultFrame::slot_ClearResult() {
  m_tableWidget->setRowCount(0);
  qCInfo(lcRecord, "result list: cleared");
}

// Asking for the current source again does nothing. For the device the table is emptied and the
// signal leaves the refill to its receiver, while m_rows keeps its old entries until
// slot_InsertRecords replaces them.
void CSearchResultFrame::SetQuerySource(int source) {
  if (source == m_source) return;
  m_source = source;
  if (source == 0) {
    m_lbSource->setText(Tr("Playback.Query Device"));
    m_lbChannel->setText(m_devChannel);
    m_lbTime->setText(m_devTime);
    m_tableWidget->setRowCount(0);
    emit sig_ShowDevQueryResult();
  } else if (source == 1) {
    m_lbSource->setText(Tr("Playback.Query Local"));
    m_lbChannel->setText(m_localChannel);
    m_lbTime->setText(m_localTime);
    m_rows = m_local;
    FillResultTable();
  }
}

void CSearchResultFrame::slot_onSelectAll(bool checked) {
  for (int i = 0; i < m_tableWidget->rowCount(); ++i)
    if (QTableWidgetItem *cell = m_tableWidget->item(i, 0))
      cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// A row of zero or more is taken whether ticked or not, and gives an empty list if it has no
// entry; the ticks are not used instead. A negative row gathers the ticked rows from the top: with
// rows 1 and 4 ticked the result is 1 and 4, or just 1 with firstOnly. Every row returned has an
// entry, so callers use Entry without a null check.
QList<int> CSearchResultFrame::ChosenRows(int row, bool firstOnly) const {
  QList<int> rows;
  if (row >= 0) {
    if (Entry(row)) rows << row;
    return rows;
  }
  for (int i = 0; i < m_tableWidget->rowCount(); ++i) {
    QTableWidgetItem *cell = m_tableWidget->item(i, 0);
    if (!cell || cell->checkState() != Qt::Checked || !Entry(i)) continue;
    rows << i;
    if (firstOnly) break;
  }
  return rows;
}

// The first chosen row decides for the whole selection, which works because one search yields a
// single kind.
bool CSearchResultFrame::IsPictureRecord(int row) const {
  const QList<int> rows = ChosenRows(row, true);
  return !rows.isEmpty() && Entry(rows.first())->pictureFlag != 0;
}

// With nothing chosen this goes to PlayRecords, whose TakeRows then shows the tip.
void CSearchResultFrame::slot_btnPlay(int row) {
  const bool picture = IsPictureRecord(row);
  qCDebug(lcRecord, "bPic: %d", int(picture));
  if (picture)
    ShowPictures(row);
  else
    PlayRecords(row);
}

// Appends the chosen entries and tells the caller whether there is anything to send, showing the
// tip if not. The test looks at the list itself, so the series must come in with an empty one. For
// rows of devices 3 and 5 in that order, both files are added and nDevId ends as 5.
bool CSearchResultFrame::TakeRows(Series_Play_Info_t *series, int row, bool firstOnly) {
  for (int i : ChosenRows(row, firstOnly)) {
    const RecordFileInfo *entry = Entry(i);
    series->bLocal = entry->localFlag != 0;  // the last row decides, as for the device
    series->nDevId = entry->deviceId;
    series->nChannel = entry->channel;
    series->fileList.push_back(*entry);
  }
  if (!series->fileList.empty()) return true;
  Tip("Tip.Please select one record!");
  return false;
}

void CSearchResultFrame::PlayRecords(int row) {
  Series_Play_Info_t series;
  if (!TakeRows(&series, row, false)) return;
  emit sig_startfilePlayback(series);
  // Hidden only after the series has been sent; if nothing was chosen the list stays open for
  // another try.
  hide();
}

// A device picture is fetched to be shown; the list stays open.
void CSearchResultFrame::ShowPictures(int row) {
  Series_Play_Info_t series;
  // The request id and the flags are set here because TakeRows fills in only the local flag,
  // device, channel and files. With firstOnly set, several ticked pictures still send one.
  series.nReqId = CAppContext::instance()->newRequestId();
  series.bShowOnly = true;
  series.bPicture = true;
  if (TakeRows(&series, row, true)) emit sig_startfilePlayback(series);
}

// A device that reports limited features serves no download of recordings.
bool CSearchResultFrame::DownloadAllowed(const RecordFileInfo &entry) const {
  DEVICE_INFO *device = CDataManager::instance()->getDevice(entry.deviceId);
  // Pictures are allowed whatever the device reports, and so is an entry whose device is no longer
  // known. The record is released only if one was found.
  const bool allowed = !device || device->DevLimit == 0 || entry.pictureFlag != 0;
  if (device) ReleaseDevice(device);
  return allowed;
}

// Every chosen row becomes a task of its own with one file, so rows of different devices or
// channels can be queued together.
void CSearchResultFrame::slot_btnDown(int row) {
  int handed = 0;
  for (int i : ChosenRows(row, false)) {
    const RecordFileInfo *entry = Entry(i);
    auto *task = new DownloadTask;
    task->files.push_back(*entry);
    task->deviceId = entry->deviceId;
    task->channel = entry->channel;
    // A sink that returns true owns the task from then on; if there is no sink or it refuses, the
    // task is deleted here.
    if (m_downloadSink && m_downloadSink(task))
      ++handed;
    else
      delete task;
  }
  Tip(handed > 0 ? "Tip.Insert to the download list!" : "Tip.Please select one record!");
}

// Keeps the table columns under the header labels; lists with fewer than three sizes are ignored.
// QSplitter sizes leave out the handles, which are 1 pixel wide here, and the file column takes
// one extra pixel.
void CSearchResultFrame::resizeHeader(QList<int> &sizes, bool withContent) {
  if (sizes.size() < 3) return;
  m_tableWidget->setColumnWidth(0, sizes[0]);
  m_tableWidget->setColumnWidth(1, sizes[1] + 1);
  m_tableWidget->setColumnWidth(2, sizes[2]);
  // The content is never narrower than the visible area. With sizes 65 and 400 the sum is 557, so
  // in an area 650 wide the result is 647; with a file part of 700 the sum of 857 wins and the
  // area scrolls sideways.
  if (withContent)
    m_bottom->setFixedWidth(qMax(sizes[0] + sizes[1] + kContentExtra, m_scrollArea->width() - 3));
}

// The position and index of the handle are not needed, since all sizes are read afresh. They go
// into a local list because the other overload takes a non-const reference.
void CSearchResultFrame::resizeHeader(int, int) {
  QList<int> sizes = m_splitter->sizes();
  resizeHeader(sizes, true);
}

void CSearchResultFrame::Tip(const char *key) {
  TipsDlg tips;
  tips.ShowTips(Tr(key), Tr("System.Prompt"), true, 0);
}
