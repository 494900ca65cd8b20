#include "cptzfuncsetwidgetex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <list>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "celadtictitle.h"
#include "cpicturebutton.h"
#include "handleutil.h"
#include "ptzresults.h"

namespace {
constexpr int kLastPointOnly = 6;
// This dialog has no speed or stay-time inputs for a preset.
constexpr int kPresetSpeed = 5;
constexpr int kPresetStay = 5;  // this manufacturer deletes only a cruise's last point
enum { kColPreset, kColStay, kColSpeed, kColIndex };
// A camera that lists its cruise points keeps each point's stay time and
// speed in a byte, as the cache does: more would be kept as something else.
constexpr int kMinPointValue = 0;
constexpr int kMaxPointValue = 255;

bool IsPointValue(int value) { return value >= kMinPointValue && value <= kMaxPointValue; }

}  // namespace

CPtzFuncSetWidgetEx::CPtzFuncSetWidgetEx(QWidget *parent) : CPtzSetupDialogBase(parent) {
  BuildForm();
  connect(m_btnAddPoint, &QToolButton::clicked, this, &CPtzFuncSetWidgetEx::slot_OnBtnAddpoint);
  connect(m_btnAddPoint_2, &QToolButton::clicked, this,
          &CPtzFuncSetWidgetEx::slot_OnBtnAddTracepoint);
  connect(m_btnDelPoint_2, &QToolButton::clicked, this,
          &CPtzFuncSetWidgetEx::slot_OnBtnDelTracepoint);
  connect(m_tableTrace, &QTableWidget::cellClicked, this,
          &CPtzFuncSetWidgetEx::slot_OnListSelected);
  // The keys move the highlight as well as a click does.
  connect(m_tableTrace, &QTableWidget::itemSelectionChanged, this,
          &CPtzFuncSetWidgetEx::ShowHighlightedRow);
  connect(m_spinTrace, qOverload<int>(&QSpinBox::valueChanged), this,
          &CPtzFuncSetWidgetEx::slot_OnTraceValueChanged);
}

void CPtzFuncSetWidgetEx::BuildForm() {
  auto *frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("frame"));
  frame->setMinimumWidth(320);
  frame->setMaximumHeight(500);
  frame->setStyleSheet(
      QStringLiteral("QFrame#frame{%1}")
          .arg(CAppContext::instance()->skinValue(QStringLiteral("/RarizIzid/POP_BKGround"),
                                                  QStringLiteral("OEMStyle.conf"))));
  m_contentLayout->addWidget(frame);
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(9, 9, 9, 9);

  layout->addWidget(m_lbScanPattern);
  auto *scan = new QWidget(frame);
  scan->setObjectName(QStringLiteral("m_widgetScan_2"));
  auto *scanGrid = new QGridLayout(scan);
  scanGrid->setContentsMargins(0, 0, 0, 0);
  scanGrid->addWidget(m_lbLineScan, 0, 0);
  scanGrid->addWidget(m_btnSetLeft, 0, 1);
  scanGrid->addWidget(m_btnSetRignt, 0, 2);
  scanGrid->addWidget(m_lbPattern, 1, 0);
  scanGrid->addWidget(m_btnStartSet, 1, 1);
  scanGrid->addWidget(m_btnStopSet, 1, 2);
  layout->addWidget(scan);

  // Presets.
  m_lbPreset = SectionTitle(frame, "PTZ.Preset");
  m_lbPreset->setChecked(true);
  m_lbPreset->setClickable(false);
  layout->addWidget(m_lbPreset);
  m_widgetPreset = new QWidget(frame);
  m_widgetPreset->setObjectName(QStringLiteral("m_widgetPreset"));
  auto *preset = new QGridLayout(m_widgetPreset);
  preset->setContentsMargins(0, 0, 0, 0);
  preset->addWidget(Caption("m_lbPointNum", "PTZ.PointNum"), 0, 0);
  preset->addWidget(m_spinPoint, 0, 1);
  preset->addWidget(m_btnAddPoint, 0, 2);
  preset->addWidget(Caption("m_lbPointName", "PTZ.PointName"), 1, 0);
  preset->addWidget(m_editName, 1, 1);
  preset->addWidget(m_btnDelPoint, 1, 2);
  layout->addWidget(m_widgetPreset);

  // Cruises.
  m_lbTour = SectionTitle(frame, "PTZ.Cruising");
  m_lbTour->setChecked(true);
  m_lbTour->setClickable(false);
  layout->addWidget(m_lbTour);
  m_widgetTrace = new QWidget(frame);
  m_widgetTrace->setObjectName(QStringLiteral("m_widgetTrace"));
  auto *trace = new QGridLayout(m_widgetTrace);
  trace->setContentsMargins(0, 0, 0, 0);
  m_spinPoint2 = Spin("m_spinPoint2", kMaxPresetNo);
  m_editName_2 = new QLineEdit(QStringLiteral("1"), m_widgetTrace);
  m_editName_2->setObjectName(QStringLiteral("m_editName_2"));
  m_editSpeed = new QLineEdit(QStringLiteral("1"), m_widgetTrace);
  m_editSpeed->setObjectName(QStringLiteral("m_editSpeed"));
  // Typing stops at 255 (an integer validator would let "300" stand as a
  // number still being typed); empty stays allowed and counts as 1.
  static const QRegularExpression kPointValue(
      QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?"));
  static_assert(kMinPointValue == 0 && kMaxPointValue == 255, "the pattern spells 0 to 255");
  for (QLineEdit *edit : {m_editName_2, m_editSpeed})
    edit->setValidator(new QRegularExpressionValidator(kPointValue, edit));
  m_lbTime = Caption("m_lbTime", "PTZ.StayTime");
  m_lbSpeed = Caption("m_lbSpeed", "PTZ.Speed");
  trace->addWidget(Caption("m_lbTraceNm", "PTZ.Tour NO."), 0, 0);
  trace->addWidget(m_spinTrace, 0, 1);
  trace->addWidget(Caption("m_lbPointNum2", "PTZ.Preset"), 0, 2);
  trace->addWidget(m_spinPoint2, 0, 3);
  trace->addWidget(m_lbTime, 1, 0);
  trace->addWidget(m_editName_2, 1, 1);
  trace->addWidget(m_lbSpeed, 1, 2);
  trace->addWidget(m_editSpeed, 1, 3);
  m_tableTrace =
      Table("m_tableTrace", {QStringLiteral("PTZ.Point No."), QStringLiteral("PTZ.StayTime"),
                             QStringLiteral("PTZ.Speed"), QStringLiteral("PTZ.Point_No")});
  m_tableTrace->setMaximumSize(650, 220);
  for (int c = kColPreset; c <= kColSpeed; ++c) m_tableTrace->setColumnWidth(c, 100);
  // The point's place on the device travels with its row, unseen: the
  // stretched header would widen a zero-width last column into view.
  m_tableTrace->setColumnHidden(kColIndex, true);
  trace->addWidget(m_tableTrace, 2, 0, 1, 4);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_btnClear);
  buttons->addWidget(m_btnAddPoint_2);
  buttons->addWidget(m_btnDelPoint_2);
  trace->addLayout(buttons, 3, 0, 1, 4);
  layout->addWidget(m_widgetTrace);
}

void CPtzFuncSetWidgetEx::SetChannelInfo(int window, long device, int channel) {
  SetTarget(window, device, channel);
  ResetInputs();
  m_openingRead = 0;
  {
    DeviceRef dev{int(device)};
    if (dev) m_manufacturer = dev->DevFac;
  }
  const bool details = ShowsCruiseDetails();
  for (QWidget *w : {static_cast<QWidget *>(m_lbTime), static_cast<QWidget *>(m_editName_2),
                     static_cast<QWidget *>(m_lbSpeed), static_cast<QWidget *>(m_editSpeed),
                     static_cast<QWidget *>(m_tableTrace)})
    w->setVisible(details);
  // Every opening takes the size of what this camera shows, whatever the
  // last one showed: without the list nothing needs room to grow, and the
  // window is as high as its rows.
  LayOutAgain();
  if (!details) {
    ShowHighlightedRow();
    resize(sizeHint().width(), minimumSizeHint().height());
    return;
  }
  // The cache shows what was read before; another client may have changed
  // the camera since, so its cruises are read again on every opening.
  LoadPoints();
  ModuleMessage body = PtzSetupRequest(PTZ_SETUP_READ_CRUISES, m_target);
  Post(&body);
  m_openingRead = body.id;
  adjustSize();
}

// The dialog serves one camera after another: nothing typed or listed for
// the last one (hidden stay time and speed included) may reach the next.
void CPtzFuncSetWidgetEx::ResetInputs() {
  const QSignalBlocker blockCruise(m_spinTrace);
  m_spinPoint->setValue(1);
  m_editName->clear();
  m_spinTrace->setValue(1);
  m_tableTrace->setRowCount(0);
  ResetCruiseInputs();
  m_selectedPoint = 0;
}

void CPtzFuncSetWidgetEx::ResetCruiseInputs() {
  m_spinPoint2->setValue(1);
  m_editName_2->setText(QStringLiteral("1"));
  m_editSpeed->setText(QStringLiteral("1"));
}

void CPtzFuncSetWidgetEx::SelectPoint(int index) {
  m_selectedPoint = index;
  ShowRow(RowOfPoint(index));
}

void CPtzFuncSetWidgetEx::ShowRow(int row) {
  if (row >= 0 && row < m_tableTrace->rowCount())
    m_tableTrace->selectRow(row);
  else
    m_tableTrace->clearSelection();
  ShowHighlightedRow();
}

void CPtzFuncSetWidgetEx::ShowHighlightedRow() {
  const int row = HighlightedRow(m_tableTrace);
  if (row >= 0)
    slot_OnListSelected(row, kColPreset);
  else if (m_tableTrace->rowCount() == 0)
    ResetCruiseInputs();
  // Without the list a point is chosen by its preset alone.
  EnableCruiseDelete(!ShowsCruiseDetails() || row >= 0);
}

int CPtzFuncSetWidgetEx::RowOfPoint(int index) const {
  const QString text = QString::number(index);
  for (int r = 0; r < m_tableTrace->rowCount(); ++r) {
    QTableWidgetItem *item = m_tableTrace->item(r, kColIndex);
    if (item && item->text() == text) return r;
  }
  return -1;
}

void CPtzFuncSetWidgetEx::AppendPoint(int preset, int stay, int speed, int index) {
  const int row = m_tableTrace->rowCount();
  m_tableTrace->insertRow(row);
  const int values[] = {preset, stay, speed, index};
  for (int c = 0; c < 4; ++c)
    m_tableTrace->setItem(row, c, new QTableWidgetItem(QString::number(values[c])));
  m_selectedPoint = index;
}

void CPtzFuncSetWidgetEx::LoadPoints() {
  m_tableTrace->setRowCount(0);
  std::list<PTZ_POINT> points;
  CDataManager::instance()->getCruisePoints(Key(), m_spinTrace->value(), points);
  for (const PTZ_POINT &p : points) AppendPoint(p.byPresetNo, p.byParam2, p.byParam1, p.byReserved);
  SelectPoint(m_selectedPoint);
}

void CPtzFuncSetWidgetEx::slot_OnTraceValueChanged(int) { LoadPoints(); }

void CPtzFuncSetWidgetEx::slot_OnListSelected(int row, int) {
  auto text = [this, row](int column) {
    QTableWidgetItem *item = m_tableTrace->item(row, column);
    return item ? item->text() : QString();
  };
  if (!text(kColPreset).isEmpty()) m_spinPoint2->setValue(text(kColPreset).toInt());
  if (m_tableTrace->item(row, kColStay)) m_editName_2->setText(text(kColStay));
  if (m_tableTrace->item(row, kColSpeed)) m_editSpeed->setText(text(kColSpeed));
  if (m_tableTrace->item(row, kColIndex)) m_selectedPoint = text(kColIndex).toInt();
}

void CPtzFuncSetWidgetEx::slot_OnBtnAddpoint() {
  PostPresetRequest(PTZ_SETUP_SET_PRESET, kPresetSpeed, kPresetStay);
}

void CPtzFuncSetWidgetEx::slot_OnBtnAddTracepoint() {
  const int stay = EditNumber(m_editName_2->text());
  const int speed = EditNumber(m_editSpeed->text());
  if (!IsPointValue(stay) || !IsPointValue(speed)) {
    Tell("Tip.Stay time and speed are 0 to 255!");
    return;
  }
  if (!CheckTarget()) return;
  ModuleMessage body = PtzSetupRequest(PTZ_SETUP_ADD_CRUISE_POINT, m_target);
  body.setIntAt(kSetupWord20, m_spinTrace->value());
  body.setIntAt(kSetupWord24, m_spinPoint2->value());
  body.setIntAt(kSetupPreset, stay);
  body.setIntAt(kSetupWord48, speed);
  body.setIntAt(kSetupPointIndex, m_tableTrace->rowCount());
  Post(&body);
}

void CPtzFuncSetWidgetEx::slot_OnBtnDelTracepoint() {
  if (ShowsCruiseDetails() && HighlightedRow(m_tableTrace) < 0) return;
  if (m_manufacturer == kLastPointOnly && m_selectedPoint != m_tableTrace->rowCount() - 1) {
    Tell("Tip.Error,You can only delete the last point!");
    return;
  }
  if (!CheckTarget()) return;
  ModuleMessage body = PtzSetupRequest(PTZ_SETUP_DELETE_CRUISE_POINT, m_target);
  body.setIntAt(kSetupWord20, m_spinTrace->value());
  // The point that goes: the listed one, named by all it holds, so that the
  // camera's copy is found even when the list is stale; else the preset
  // chosen.
  const int row = RowOfPoint(m_selectedPoint);
  auto cell = [this, row](int column) {
    QTableWidgetItem *item = row >= 0 ? m_tableTrace->item(row, column) : nullptr;
    return item ? item->text() : QString();
  };
  const bool listed = !cell(kColPreset).isEmpty();
  body.setIntAt(kSetupWord24, listed ? cell(kColPreset).toInt() : m_spinPoint2->value());
  if (listed) {
    body.setIntAt(kSetupPointValues, 1);
    body.setIntAt(kSetupPreset, cell(kColStay).toInt());
    body.setIntAt(kSetupWord48, cell(kColSpeed).toInt());
  }
  body.setIntAt(kSetupPointIndex, m_selectedPoint);
  Post(&body);
}

void CPtzFuncSetWidgetEx::OnCommandResult(const ModuleMessage *request,
                                          const ModuleMessage *reply) {
  if (!request || !reply) return;
  const int code = request->code;
  if (code >= PTZ_SETUP_ADD_CRUISE_POINT && code <= PTZ_SETUP_CLEAR_CRUISE) {
    if (!RequestIsMine(request)) return;
    // Taken or not, the module has left in the cache what the device holds
    // (when the device can be read back): the list shows that, numbered as
    // the device numbers its points. A delete's reply names the place the
    // point had on the device.
    // After a delete the point before the one that went is highlighted (a
    // refused delete keeps the chosen point's row), and the inputs show it.
    if (ShowsCruiseDetails()) {
      LoadPoints();
      if (code == PTZ_SETUP_DELETE_CRUISE_POINT)
        ShowRow(reply->result == 0 ? qMin(qMax(0, reply->intAt(kSetupPointIndex) - 1),
                                          m_tableTrace->rowCount() - 1)
                                   : RowOfPoint(request->intAt(kSetupPointIndex)));
    }
    TellRefusal(request, reply);
    return;
  }
  if (code == PTZ_SETUP_READ_CRUISES && m_openingRead != 0 && request->id == m_openingRead) {
    m_openingRead = 0;
    // The list keeps the points read before: the operator must know they
    // may no longer be what the camera holds.
    if (reply->result != 0 && isVisible() && RequestIsMine(request)) {
      Tell(reply->result == kResultDeviceOffline ? kPtzDeviceAwayKey
                                                 : "Tip.The cruises could not be read!");
      return;
    }
  }
  if (TellRefusal(request, reply)) return;
  if (!AcceptsReply(request, reply)) return;
  if (code == PTZ_SETUP_READ_CRUISES) LoadPoints();
}
