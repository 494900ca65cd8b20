/*
 * Edits one day's time sections and copies the result to the selected days. The caller fills the
 * fields with setDaySections, names the target buffer and day with setTable, then runs the dialog.
 * The edits and the day selection stay in the dialog until OK, which checks the sections and
 * writes the buffer; Cancel leaves it untouched. The buffer is borrowed, so it must outlive the
 * dialog's run. Midnight at the end of a day is 24:00:00 in the schedule but 23:59 in the fields,
 * and the code converts both ways.
 */
#include "ctimesect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <cstring>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "tipsdlg.h"

namespace {
constexpr int kFormWidth = 450;
constexpr int kFormHeight = 400;
// The day boxes' object names; their group ids are the day numbers.
const char *const kDayBoxNames[kWeekDays] = {"m_ckSun",  "m_skMon", "m_cktue", "m_ckwed",
                                             "m_cksurs", "m_ckfr",  "m_cksat"};
const char *const kSectKeys[kDaySections] = {"Config.Sect_1", "Config.Sect_2", "Config.Sect_3",
                                             "Config.Sect_4", "Config.Sect_5", "Config.Sect_6"};
const char *const kDayBoxKeys[kWeekDays] = {
    "Config.Sunday",   "Config.Monday", "Config.Tuesday", "Config.Wednessday",
    "Config.Thursday", "Config.Friday", "Config.Satday"};

QString Text(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

// QTime has no hour 24, so such a time becomes the last second of the day. Any other invalid
// combination, such as minute 75, is shown as midnight.
QTime ShownTime(int h, int m, int s) {
  if (h >= 24) return QTime(23, 59, 59);
  const QTime t(h, m, s);
  return t.isValid() ? t : QTime(0, 0, 0);
}
}  // namespace

CTimeSect::CTimeSect(QWidget *parent) : CTitleDialog(parent) {
  buildForm();
  m_group = new QButtonGroup(this);
  // Several days may be ticked at once; an exclusive group would untick the previous one. The ids
  // given below are the day numbers that slot_buttonClicked reads back.
  m_group->setExclusive(false);
  for (int d = 0; d < kWeekDays; ++d) m_group->addButton(m_dayBoxes[d], d);
  const CAppContext *ctx = CAppContext::instance();
  for (CPictureButton *b : {m_btnOK, m_btnCancel})
    ctx->setButtonSkin(b, QStringLiteral("Login_Operate_Btn"), QStringLiteral("PicSetting.Conf"));
  setTexts();
  connect(m_btnOK, &QToolButton::clicked, this, &CTimeSect::slot_onBtnOk);
  connect(m_btnCancel, &QToolButton::clicked, this, &CTimeSect::slot_onBtnCancel);
  // Both this and the group's signal fire on user clicks, not on setChecked, so the two slots can
  // update each other's boxes without calling each other in a loop.
  connect(m_copyall_checkbox, &QCheckBox::clicked, this, &CTimeSect::slot_CheckAll);
  connect(m_group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
          &CTimeSect::slot_buttonClicked);
}

void CTimeSect::buildForm() {
  auto *form = new QWidget(this);
  form->setObjectName(QStringLiteral("CTimeSect"));
  form->setFixedSize(kFormWidth, kFormHeight);
  auto *grid = new QGridLayout(form);
  grid->setContentsMargins(20, 10, 20, 10);
  grid->setHorizontalSpacing(12);
  m_lbStart = new QLabel(form);
  m_lbStart->setObjectName(QStringLiteral("m_lbStart"));
  m_lbStop = new QLabel(form);
  m_lbStop->setObjectName(QStringLiteral("m_lbStop"));
  for (QLabel *l : {m_lbStart, m_lbStop}) l->setFixedHeight(20);
  grid->addWidget(m_lbStart, 0, 1);
  grid->addWidget(m_lbStop, 0, 2);
  for (int k = 0; k < kDaySections; ++k) {
    m_lbSect[k] = new QLabel(form);
    m_lbSect[k]->setObjectName(QStringLiteral("m_lbSect_%1").arg(k + 1));
    m_edBeg[k] = new QTimeEdit(form);
    m_edBeg[k]->setObjectName(QStringLiteral("m_edbeg%1").arg(k + 1));
    m_edEnd[k] = new QTimeEdit(form);
    m_edEnd[k]->setObjectName(QStringLiteral("m_edend%1").arg(k + 1));
    for (QTimeEdit *e : {m_edBeg[k], m_edEnd[k]}) e->setDisplayFormat(QStringLiteral("HH:mm"));
    grid->addWidget(m_lbSect[k], k + 1, 0);
    grid->addWidget(m_edBeg[k], k + 1, 1);
    grid->addWidget(m_edEnd[k], k + 1, 2);
  }
  // One fixed label is enough to keep the whole first grid column at least 80 pixels wide.
  m_lbSect[0]->setFixedWidth(80);

  auto *box = new QGroupBox(form);
  box->setObjectName(QStringLiteral("groupBox"));
  box->setMinimumHeight(80);
  box->setMaximumHeight(100);
  auto *days = new QGridLayout(box);
  m_copyall_checkbox = new QCheckBox(box);
  m_copyall_checkbox->setObjectName(QStringLiteral("m_copyall_checkbox"));
  days->addWidget(m_copyall_checkbox, 0, 0, 1, 4);
  for (int d = 0; d < kWeekDays; ++d) {
    m_dayBoxes[d] = new QCheckBox(box);
    m_dayBoxes[d]->setObjectName(QLatin1String(kDayBoxNames[d]));
    // Days 0 to 3 fill the row under the copy-to-all box and days 4 to 6 the next one: day 5 lands
    // in row 2, column 1.
    days->addWidget(m_dayBoxes[d], d < 4 ? 1 : 2, d < 4 ? d : d - 4);
  }
  grid->addWidget(box, kDaySections + 1, 0, 1, 3);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_btnOK = new CPictureButton(form);
  m_btnOK->setObjectName(QStringLiteral("m_btnOK"));
  m_btnCancel = new CPictureButton(form);
  m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
  for (CPictureButton *b : {m_btnOK, m_btnCancel}) {
    b->setStyleSheet(QStringLiteral("QToolButton{ border:0px;}"));
    b->setMinimumSize(70, 25);
    b->setMaximumWidth(80);
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, kDaySections + 2, 0, 1, 3);
  m_contentLayout->addWidget(form);
}

void CTimeSect::setTexts() {
  for (int k = 0; k < kDaySections; ++k) m_lbSect[k]->setText(Text(kSectKeys[k]));
  m_lbStart->setText(Text("Config.StartTime"));
  m_lbStop->setText(Text("Config.StopTime"));
  m_copyall_checkbox->setText(Text("Config.CopyAll"));
  for (int d = 0; d < kWeekDays; ++d) m_dayBoxes[d]->setText(Text(kDayBoxKeys[d]));
  m_btnOK->setText(Text("OK"));
  m_btnCancel->setText(Text("Cancel"));
}

// Works on a private copy, so the caller's sections do not change here. The copy also keeps each
// section's flag, which has no field in the form but is written back on OK.
void CTimeSect::setDaySections(const DaySections &sections) {
  std::memcpy(m_sections, sections, sizeof m_sections);
  for (int k = 0; k < kDaySections; ++k) {
    int32_t *s = m_sections[k];
    if (s[kStartH] >= 24) s[kStartH] = 23, s[kStartM] = 59, s[kStartS] = 59;
    // An end of 24:00:00 becomes 23:59:59, which the field shows as 23:59; slot_onBtnOk turns it
    // back into 24:00:00.
    if (s[kEndH] >= 24) s[kEndH] = 23, s[kEndM] = 59, s[kEndS] = 59;
    m_edBeg[k]->setTime(ShownTime(s[kStartH], s[kStartM], s[kStartS]));
    m_edEnd[k]->setTime(ShownTime(s[kEndH], s[kEndM], s[kEndS]));
  }
}

// An invalid day changes nothing, so no buffer is set and OK would write nowhere. The edited day's
// box is ticked and locked, which keeps that day among the targets.
void CTimeSect::setTable(TimeSectTable *table, int day) {
  if (day < 0 || day >= kWeekDays) return;
  m_table = table;
  m_day = day;
  m_dayBoxes[day]->setChecked(true);
  m_dayBoxes[day]->setEnabled(false);
  m_selected[day] = true;
  for (int d = 0; d < kWeekDays; ++d)
    if (d != day) m_dayBoxes[d]->setEnabled(true);
}

// Validates and converts the sections one by one, and touches the caller's buffer only after the
// last has passed. A failed check shows the message and leaves the dialog open with the buffer
// unchanged.
void CTimeSect::slot_onBtnOk() {
  QTime begin[kDaySections], end[kDaySections];
  for (int k = 0; k < kDaySections; ++k) {
    begin[k] = m_edBeg[k]->time();
    end[k] = m_edEnd[k]->time();
  }
  for (int k = 0; k < kDaySections; ++k) {
    // Equal times pass, so an unused section at 00:00 to 00:00 does not block OK.
    if (begin[k] > end[k]) {
      TipsDlg tips;
      tips.ShowTips(Text("Config.tip.The begin time should smaller than the end time"),
                    Text("Prompt"), true, 0);
      return;
    }
    int32_t *s = m_sections[k];
    s[kStartH] = begin[k].hour();
    s[kStartM] = begin[k].minute();
    s[kStartS] = begin[k].second();
    // The field cannot hold 24:00, so an end of 23:59 means the end of the day, whatever its
    // seconds: 22:00 to 23:59 is stored as 22:00:00 to 24:00:00.
    if (end[k].hour() == 23 && end[k].minute() == 59) {
      s[kEndH] = 24, s[kEndM] = 0, s[kEndS] = 0;
    } else {
      s[kEndH] = end[k].hour();
      s[kEndM] = end[k].minute();
      s[kEndS] = end[k].second();
    }
  }
  if (m_table) {
    for (int d = 0; d < kWeekDays; ++d) {
      if (!m_selected[d]) continue;
      for (int k = 0; k < kDaySections; ++k) {
        int32_t *target = m_table->days[d][k];
        // Only the low byte of the flag is carried over. The loop below relies on the time fields
        // lying consecutively from kStartH to kEndS.
        target[kSectFlag] = m_sections[k][kSectFlag] & 0xff;
        for (int f = kStartH; f <= kEndS; ++f) target[f] = m_sections[k][f];
      }
    }
  }
  accept();
}

void CTimeSect::slot_onBtnCancel() { reject(); }

void CTimeSect::slot_CheckAll() {
  const bool on = m_copyall_checkbox->isChecked();
  for (int d = 0; d < kWeekDays; ++d) {
    // The edited day stays selected even when the copy-to-all box is cleared.
    if (d == m_day) continue;
    m_dayBoxes[d]->setChecked(on);
    m_selected[d] = on;
  }
}

// Keeps the copy-to-all box in step with the single days: unticking one day clears it, and ticking
// the last missing day sets it. The locked day already counts as selected through setTable.
void CTimeSect::slot_buttonClicked(QAbstractButton *box) {
  const int day = m_group->id(box);
  if (day < 0 || day >= kWeekDays) return;
  m_selected[day] = box->isChecked();
  bool all = true;
  for (bool selected : m_selected) all = all && selected;
  m_copyall_checkbox->setChecked(box->isChecked() && all);
}
