/*
 * Shows the presets and cruise tours of one channel from the data manager's cache and turns button
 * presses into requests to the device. SetChannelInfo fills both tables from the cache and posts a
 * read for a list that is not there yet. The button slots change no table themselves: they post a
 * request, and OnCommandResult updates the rows when an accepted reply comes, taking numbers and
 * names from the request. The preset table and the point combo box hold the same preset numbers
 * and have to change together. Tour rows take their names from cached presets, so a tour point
 * whose preset is not cached gets no row.
 */
#include "cptzfunctionsetwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "cdatamanager.h"
#include "celadtictitle.h"
#include "cpicturebutton.h"
#include "handleutil.h"

namespace {
// Spin() starts its ranges at 1, so speed runs from 1 to 15 and stay from 1 to 255.
constexpr int kMaxSpeed = 15;
constexpr int kStartSpeed = 5;
constexpr int kMaxStay = 255;
constexpr int kStartStay = 10;
// Column order of the preset table. UpdatePreset indexes its cell texts with these values, so the
// header list, this enum and that array must keep one order.
enum { kColNumber, kColName, kColStay, kColSpeed };

// The name may fill the whole array with no terminating zero, so the length is bounded by the
// array size.
QString NameOf(const PTZ_POINT &p) {
  return QString::fromUtf8(p.szName, int(qstrnlen(p.szName, sizeof p.szName)));
}

// A preset with no name shows its number instead: an empty name with number 12 gives "12".
QString TextOr(const QString &name, int number) {
  return name.isEmpty() ? QString::number(number) : name;
}

// A cell without an item reads as empty text, which matches no preset number and converts to 0.
QString Cell(const QTableWidget *table, int row, int column) {
  const QTableWidgetItem *item = table->item(row, column);
  return item ? item->text() : QString();
}
}  // namespace

// The base constructor has already connected m_btnDelPoint and m_btnClear; connecting them here
// again would send each of those requests twice. OpenSection comes last because it needs both
// titles and both section widgets.
CPtzFunctionSetWidget::CPtzFunctionSetWidget(QWidget *parent) : CPtzSetupDialogBase(parent) {
  BuildForm();
  connect(m_btnAddPoint, &QToolButton::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnAddpoint);
  connect(m_btnAddPoint_2, &QToolButton::clicked, this,
          &CPtzFunctionSetWidget::slot_OnBtnAddTracepoint);
  connect(m_btnDelPoint_2, &QToolButton::clicked, this,
          &CPtzFunctionSetWidget::slot_OnBtnDelTracepoint);
  connect(m_spinTrace, qOverload<int>(&QSpinBox::valueChanged), this,
          &CPtzFunctionSetWidget::slot_OnTraceValueChanged);
  // Clicking the row that is already highlighted changes no selection, so the click is connected
  // as well: it puts the row's number and name back after the operator has typed over them.
  connect(m_tablePoint, &QTableWidget::cellClicked, this,
          &CPtzFunctionSetWidget::slot_OnTablePointListSel);
  connect(m_tablePoint, &QTableWidget::itemSelectionChanged, this,
          &CPtzFunctionSetWidget::ShowHighlightedPreset);
  connect(m_tableTrace, &QTableWidget::itemSelectionChanged, this,
          &CPtzFunctionSetWidget::UpdateTourDelete);
  connect(m_lbPreset, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnPreset);
  connect(m_lbTour, &CEladticTitle::clicked, this, &CPtzFunctionSetWidget::slot_OnBtnTour);
  OpenSection(true);
}

// The base creates most of these controls as children of the dialog; adding them to a layout here
// moves them under the widget that owns the layout.
void CPtzFunctionSetWidget::BuildForm() {
  auto *form = new QWidget(this);
  form->setObjectName(QStringLiteral("CPtzFunctionSetWidgetback"));
  form->setStyleSheet(QStringLiteral("#CPtzFunctionSetWidgetback{background:rgba(0,0,0,0)}"));
  m_contentLayout->addWidget(form);
  auto *layout = new QVBoxLayout(form);
  layout->setContentsMargins(9, 9, 9, 9);
  layout->addWidget(m_lbScanPattern);
  auto *scan = new QWidget(form);
  scan->setObjectName(QStringLiteral("m_widgetScan"));
  auto *row = new QHBoxLayout(scan);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_lbLineScan);
  row->addWidget(m_btnSetLeft);
  row->addWidget(m_btnSetRignt);
  row->addSpacing(20);
  row->addWidget(m_lbPattern);
  row->addWidget(m_btnStartSet);
  row->addWidget(m_btnStopSet);
  row->addStretch(1);
  layout->addWidget(scan);

  m_lbPreset = SectionTitle(form, "PTZ.Preset");
  layout->addWidget(m_lbPreset);
  layout->addWidget(BuildPresetSection(form));
  m_lbTour = SectionTitle(form, "PTZ.Cruising");
  layout->addWidget(m_lbTour);
  layout->addWidget(BuildTourSection(form));
}

QWidget *CPtzFunctionSetWidget::BuildPresetSection(QWidget *parent) {
  m_widgetPreset = new QWidget(parent);
  m_widgetPreset->setObjectName(QStringLiteral("m_widgetPreset"));
  auto *grid = new QGridLayout(m_widgetPreset);
  grid->setContentsMargins(0, 0, 0, 0);
  m_spinSpeed = Spin("m_spinSpeed", kMaxSpeed);
  m_spinSpeed->setValue(kStartSpeed);
  m_spinTime = Spin("m_spinTime", kMaxStay);
  m_spinTime->setValue(kStartStay);
  grid->addWidget(Caption("m_lbPointNum", "PTZ.PointNum"), 0, 0);
  grid->addWidget(m_spinPoint, 0, 1);
  grid->addWidget(Caption("m_lbPointName", "PTZ.PointName"), 0, 2);
  grid->addWidget(m_editName, 0, 3);
  grid->addWidget(m_btnAddPoint, 0, 4);
  grid->addWidget(Caption("m_lbSpeed", "PTZ.Speed"), 1, 0);
  grid->addWidget(m_spinSpeed, 1, 1);
  grid->addWidget(Caption("m_lbTime", "PTZ.StayTime"), 1, 2);
  grid->addWidget(m_spinTime, 1, 3);
  grid->addWidget(m_btnDelPoint, 1, 4);
  m_tablePoint =
      Table("m_tablePoint", {QStringLiteral("PTZ.Point No."), QStringLiteral("PTZ.PointName"),
                             QStringLiteral("PTZ.StayTime"), QStringLiteral("PTZ.Speed")});
  // The three fixed columns take 150 + 150 + 100 = 400 of at least 500 pixels; the speed column
  // stretches over the rest.
  m_tablePoint->setColumnWidth(kColNumber, 150);
  m_tablePoint->setColumnWidth(kColName, 150);
  m_tablePoint->setColumnWidth(kColStay, 100);
  m_tablePoint->setMinimumWidth(500);
  grid->addWidget(m_tablePoint, 2, 0, 1, 5);
  return m_widgetPreset;
}

QWidget *CPtzFunctionSetWidget::BuildTourSection(QWidget *parent) {
  m_widgetTrace = new QWidget(parent);
  m_widgetTrace->setObjectName(QStringLiteral("m_widgetTrace"));
  auto *layout = new QVBoxLayout(m_widgetTrace);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *row = new QHBoxLayout;
  m_cmbPointNum = new QComboBox(m_widgetTrace);
  m_cmbPointNum->setObjectName(QStringLiteral("m_cmbPointNum"));
  m_cmbPointNum->setMinimumWidth(60);
  row->addWidget(Caption("m_lbTraceNm", "PTZ.Tour NO."));
  row->addWidget(m_spinTrace);
  row->addWidget(Caption("m_lbPointNum2", "PTZ.Point No."));
  row->addWidget(m_cmbPointNum);
  row->addStretch(1);
  layout->addLayout(row);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(m_btnClear);
  buttons->addWidget(m_btnAddPoint_2);
  buttons->addWidget(m_btnDelPoint_2);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The third column never gets items. As the last one it stretches, so the two columns in use
  // keep their 100 pixels.
  m_tableTrace = Table("m_tableTrace", {QStringLiteral("PTZ.Point No."),
                                        QStringLiteral("PTZ.PointName"), QString()});
  m_tableTrace->setColumnWidth(0, 100);
  m_tableTrace->setColumnWidth(1, 100);
  m_tableTrace->setMinimumWidth(500);
  layout->addWidget(m_tableTrace);
  return m_widgetTrace;
}

// Asks for the section's own hidden flag, not isVisible(), which would be false for both sections
// while the dialog itself is not on screen.
bool CPtzFunctionSetWidget::presetSectionOpen() const { return !m_widgetPreset->isHidden(); }

// Sets both titles and both sections every time, because a click flips only the title that was
// clicked. The dialog is then resized to fit the section left open.
void CPtzFunctionSetWidget::OpenSection(bool presets) {
  m_lbPreset->setChecked(presets);
  m_widgetPreset->setVisible(presets);
  m_lbTour->setChecked(!presets);
  m_widgetTrace->setVisible(!presets);
  adjustSize();
}

// Clicking the title of the open section unchecks it; opening the section again restores the check
// mark, so one section stays open.
void CPtzFunctionSetWidget::slot_OnBtnPreset() { OpenSection(true); }

void CPtzFunctionSetWidget::slot_OnBtnTour() {
  DeviceRef dev(m_target.device);
  // The title flipped itself on the click; a tour of a device that is gone
  // stays closed.
  if (!dev) {
    m_lbTour->setChecked(false);
    return;
  }
  OpenSection(false);
}

// Cached lists are shown at once and not read again. A list that is missing is asked for, and its
// reply runs LoadPresets or LoadTour a second time.
void CPtzFunctionSetWidget::SetChannelInfo(int window, long device, int channel) {
  // Must come first: Key() and both requests are built from the target stored here.
  SetTarget(window, device, channel);
  CDataManager *dm = CDataManager::instance();
  const bool presets = dm->hasPresetList(Key());
  const bool tours = dm->hasCruiseList(Key());
  LoadPresets();
  if (!presets) {
    ModuleMessage body = PtzSetupRequest(PTZ_SETUP_READ_PRESETS, m_target);
    Post(&body);
  }
  LoadTour();
  if (!tours) {
    ModuleMessage body = PtzSetupRequest(PTZ_SETUP_READ_CRUISES, m_target);
    Post(&body);
  }
}

// Empties the table and the combo box before asking the cache, so a channel without a preset list
// does not keep the rows of the channel shown before.
void CPtzFunctionSetWidget::LoadPresets() {
  m_tablePoint->setRowCount(0);
  m_cmbPointNum->clear();
  auto list = std::make_unique<PTZ_PRESET_LIST>();
  if (!CDataManager::instance()->getPresetList(Key(), *list)) return;
  // A negative count lists nothing, and one that is too large stops at kMaxPresets.
  const int count = qBound(0, int(list->nCount), kMaxPresets);
  for (int i = 0; i < count; ++i) {
    const PTZ_POINT &p = list->points[i];
    // Stay is held in byParam2 and speed in byParam1, the reverse of what the parameter order here
    // suggests.
    UpdatePreset(p.byPresetNo, NameOf(p), p.byParam2, p.byParam1);
  }
}

// Keeps one row per preset number. A known number has its name, stay and speed replaced in place;
// a new one gets a row at the end and an entry in the combo box. Number 7 without a name, stay 10
// and speed 5 becomes the cells "7", "7", "10", "5".
void CPtzFunctionSetWidget::UpdatePreset(int number, const QString &name, int stay, int speed) {
  const QString numberText = QString::number(number);
  const QString cells[] = {numberText, TextOr(name, number), QString::number(stay),
                           QString::number(speed)};
  for (int r = 0; r < m_tablePoint->rowCount(); ++r) {
    if (Cell(m_tablePoint, r, kColNumber) != numberText) continue;
    for (int c = kColName; c <= kColSpeed; ++c)
      m_tablePoint->setItem(r, c, new QTableWidgetItem(cells[c]));
    return;
  }
  const int row = m_tablePoint->rowCount();
  m_tablePoint->insertRow(row);
  for (int c = kColNumber; c <= kColSpeed; ++c)
    m_tablePoint->setItem(row, c, new QTableWidgetItem(cells[c]));
  // Reached only for a new row, so updating a preset does not list its number twice in the combo
  // box.
  m_cmbPointNum->addItem(numberText);
}

// Rows follow the order of the tour, and the same preset may stand in several of them.
void CPtzFunctionSetWidget::AppendTourRow(const PTZ_POINT &preset) {
  const int row = m_tableTrace->rowCount();
  m_tableTrace->insertRow(row);
  m_tableTrace->setItem(row, 0, new QTableWidgetItem(QString::number(preset.byPresetNo)));
  m_tableTrace->setItem(row, 1, new QTableWidgetItem(TextOr(NameOf(preset), preset.byPresetNo)));
}

// Lists the cruise chosen in m_spinTrace. Points without a cached preset are left out: points 3,
// 7, 9 with no preset 7 give two rows, 3 and 9. A row index is therefore not the index of the
// point in the cruise.
void CPtzFunctionSetWidget::LoadTour() {
  m_tableTrace->setRowCount(0);
  CDataManager *dm = CDataManager::instance();
  auto tour = std::make_unique<PTZ_CRUISE>();
  // The result of getCruise is not checked; if it writes nothing, the zeroed structure gives a
  // count of 0 and an empty table.
  std::memset(tour.get(), 0, sizeof *tour);
  dm->getCruise(Key(), m_spinTrace->value(), *tour);
  const int count = qMin(int(tour->byPointCount), kMaxCruisePoints);
  PTZ_POINT preset;
  for (int i = 0; i < count; ++i)
    if (dm->copyPreset(Key(), tour->points[i].byPresetNo, preset)) AppendTourRow(preset);
  UpdateTourDelete();
}

void CPtzFunctionSetWidget::UpdateTourDelete() {
  EnableCruiseDelete(HighlightedRow(m_tableTrace) >= 0);
}

// Covers moves with the keyboard too. When the highlight goes away, the inputs keep their last
// values.
void CPtzFunctionSetWidget::ShowHighlightedPreset() {
  const int row = HighlightedRow(m_tablePoint);
  if (row >= 0) slot_OnTablePointListSel(row, kColNumber);
}

// Removes every row of the preset, from the bottom up so that a removal does not shift rows still
// to be checked. With 4, 7, 7, 9 and preset 7, rows 2 and 1 go, leaving 4 and 9.
void CPtzFunctionSetWidget::RemoveTourRows(int preset) {
  const QString number = QString::number(preset);
  for (int r = m_tableTrace->rowCount() - 1; r >= 0; --r)
    if (Cell(m_tableTrace, r, 0) == number) m_tableTrace->removeRow(r);
}

void CPtzFunctionSetWidget::slot_OnTraceValueChanged(int) { LoadTour(); }

void CPtzFunctionSetWidget::slot_OnTablePointListSel(int row, int) {
  // A new row can be selected or clicked only usefully once both items are set; until then the
  // inputs stay as they are.
  if (!m_tablePoint->item(row, kColNumber) || !m_tablePoint->item(row, kColName)) return;
  m_spinPoint->setValue(Cell(m_tablePoint, row, kColNumber).toInt());
  m_editName->setText(Cell(m_tablePoint, row, kColName));
}

void CPtzFunctionSetWidget::slot_OnBtnAddpoint() {
  PostPresetRequest(PTZ_SETUP_SET_PRESET, m_spinSpeed->value(), m_spinTime->value());
}

// Word 20 carries the cruise and word 24 the preset number, 0 when the combo box is empty. The
// reply handler reads word 24 back to add the row.
void CPtzFunctionSetWidget::slot_OnBtnAddTracepoint() {
  if (!CheckTarget()) return;
  ModuleMessage body = PtzSetupRequest(PTZ_SETUP_ADD_CRUISE_POINT, m_target);
  body.setIntAt(kSetupWord20, m_spinTrace->value());
  body.setIntAt(kSetupWord24, m_cmbPointNum->count() ? m_cmbPointNum->currentText().toInt() : 0);
  Post(&body);
}

// Sends the preset number of the highlighted row, not the row index. On success all rows with that
// number are removed.
void CPtzFunctionSetWidget::slot_OnBtnDelTracepoint() {
  const int row = HighlightedRow(m_tableTrace);
  if (row < 0 || !m_tableTrace->item(row, 0)) return;
  if (!CheckTarget()) return;
  ModuleMessage body = PtzSetupRequest(PTZ_SETUP_DELETE_CRUISE_POINT, m_target);
  body.setIntAt(kSetupWord20, m_spinTrace->value());
  body.setIntAt(kSetupWord24, Cell(m_tableTrace, row, 0).toInt());
  Post(&body);
}

void CPtzFunctionSetWidget::OnCommandResult(const ModuleMessage *request,
                                            const ModuleMessage *reply) {
  // Refusals are handled first and end here, so a refused change never reaches the code that edits
  // the tables. TellRefusal matches the target only; RequestIsMine also takes the cruise number on
  // show.
  if (TellRefusal(request, reply)) {
    // The tour as the device holds it, when the module read it again.
    if (PtzRefusalReadCruisesBack(reply->result) && RequestIsMine(request)) LoadTour();
    return;
  }
  // Also turns away a null request or reply, so the request can be used freely below.
  if (!AcceptsReply(request, reply)) return;
  switch (request->code) {
    case PTZ_SETUP_READ_PRESETS:
      LoadPresets();
      break;
    case PTZ_SETUP_SET_PRESET:
      // Reads the words as PostPresetRequest wrote them: speed in 20, stay in 24.
      UpdatePreset(request->intAt(kSetupPreset), PresetNameOf(*request),
                   request->intAt(kSetupWord24), request->intAt(kSetupWord20));
      break;
    // A deleted preset leaves three places: its row, its combo box entry and the points of the
    // tour on show. The row search stops at the first match because UpdatePreset keeps numbers
    // unique.
    case PTZ_SETUP_DELETE_PRESET: {
      const int preset = request->intAt(kSetupPreset);
      const QString number = QString::number(preset);
      for (int r = 0; r < m_tablePoint->rowCount(); ++r)
        if (Cell(m_tablePoint, r, kColNumber) == number) {
          m_tablePoint->removeRow(r);
          break;
        }
      const int entry = m_cmbPointNum->findText(number);
      if (entry >= 0) m_cmbPointNum->removeItem(entry);
      RemoveTourRows(preset);
      break;
    }
    case PTZ_SETUP_READ_CRUISES:
      LoadTour();
      break;
    case PTZ_SETUP_ADD_CRUISE_POINT: {
      PTZ_POINT preset;
      // Same rule as in LoadTour: a preset that is not cached adds no row.
      if (CDataManager::instance()->copyPreset(Key(), request->intAt(kSetupWord24), preset))
        AppendTourRow(preset);
      break;
    }
    case PTZ_SETUP_DELETE_CRUISE_POINT:
      RemoveTourRows(request->intAt(kSetupWord24));
      break;
    case PTZ_SETUP_CLEAR_CRUISE:
      m_tableTrace->setRowCount(0);
      break;
    default:
      break;
  }
  // Rows may have come or gone above, so the delete button is set again from the current
  // highlight.
  UpdateTourDelete();
}
