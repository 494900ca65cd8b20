#include "cstoreplantable.h"

#include <QPainter>
#include <cstring>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "ctimesect.h"
#include "planlog.h"

namespace {
constexpr int kWidth = 650;
constexpr int kHeight = 265;
constexpr int kButtonX = 582;
constexpr int kButtonTop = 35;
constexpr int kLabelTop = 28;
constexpr int kLabelWidth = 35;
constexpr int kBarInset = 3;
const char *const kDayKeys[kWeekDays] = {"Sys.Sun.",  "Sys.Mon.", "Sys.Tue.", "Sys.Wed.",
                                         "Sys.Thur.", "Sys.Fri.", "Sys.Sat."};
}  // namespace

CStorePlanTable::CStorePlanTable(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CStorePlanTable"));
  setFixedSize(kWidth, kHeight);
  const CAppContext *ctx = CAppContext::instance();
  const QString group = QStringLiteral("MainWnd");
  if (!m_back.load(ctx->iconSetting(QStringLiteral("storeplanback"), group)))
    qCDebug(lcPlans) << "back picture error!";
  m_bar.load(ctx->iconSetting(QStringLiteral("color_Line"), group));
  int w = 0, h = 0;
  const QString style = ctx->toolButtonStyle(QStringLiteral("UIInside_Operate_MiniChk"), &w, &h,
                                             false, true, QStringLiteral("PicSetting.Conf"));
  using Slot = void (CStorePlanTable::*)();
  const Slot daySlots[kWeekDays] = {
      &CStorePlanTable::slot_OnSunClicked,  &CStorePlanTable::slot_OnMonClicked,
      &CStorePlanTable::slot_OnTusClicked,  &CStorePlanTable::slot_OnWedClicked,
      &CStorePlanTable::slot_OnThusClicked, &CStorePlanTable::slot_OnFriClicked,
      &CStorePlanTable::slot_OnSatClicked};
  const QString text = CInitLanguage::GetInstance()->GetString(QStringLiteral("Config.Set"));
  for (int i = 0; i < kWeekDays; ++i) {
    auto *button = new CPictureButton(this);
    button->setObjectName(QStringLiteral("daySet%1").arg(i));
    button->setStyleSheet(style);
    button->setText(text);
    button->move(kButtonX, kButtonTop + kRowHeight * i);
    connect(button, &QToolButton::clicked, this, daySlots[i]);
    m_dayButtons[i] = button;
  }
}

TimeSectTable *CStorePlanTable::timeSectTable(bool clear) {
  if (clear) std::memset(&m_table, 0, sizeof m_table);
  return &m_table;
}

void CStorePlanTable::SetPaintRect() {
  for (int d = 0; d < kWeekDays; ++d)
    for (int k = 0; k < kDaySections; ++k)
      m_rects[d * kDaySections + k] = SectionBarRect(d, m_table.days[d][k]);
  update();
}

void CStorePlanTable::editDay(int day) {
  if (day < 0 || day >= kWeekDays) return;
  CTimeSect dialog(this);
  dialog.setDaySections(m_table.days[day]);
  TimeSectTable buffer = m_table;
  dialog.setTable(&buffer, day);
  if (dialog.exec() == QDialog::Accepted) {
    m_table = buffer;
    SetPaintRect();
  }
  update();
}

void CStorePlanTable::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!m_back.isNull()) painter.drawPixmap(0, 0, m_back);
  painter.setPen(QColor(Qt::gray));
  CInitLanguage *language = CInitLanguage::GetInstance();
  for (int d = 0; d < kWeekDays; ++d)
    painter.drawText(QRect(1, kLabelTop + kRowHeight * d, kLabelWidth, kRowHeight), Qt::AlignCenter,
                     language->GetString(QLatin1String(kDayKeys[d])));
  // A few pixels of each row stay free, so the days of a week-long section
  // read as separate bars.
  for (const QRect &rect : m_rects)
    if (rect.width() > 0) painter.drawPixmap(rect.adjusted(0, kBarInset, 0, -kBarInset), m_bar);
}
