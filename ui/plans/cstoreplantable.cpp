#include "cstoreplantable.h"

#include <QPainter>
#include <cstring>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "ctimesect.h"
#include "planlog.h"

namespace {
// The full width, that of the background picture; right of the hour scale
// lies the column of the day buttons.
constexpr int kWidth = 650;
constexpr int kHeight = 265;
constexpr int kButtonColumn = kWidth - kBarLeft - kBarSpan;
// Below 15 px an hour, the scale's two-digit hour labels would touch.
constexpr int kMinSpan = 24 * 15;
constexpr int kButtonGap = 3;  // at least, around a day button in its cell
constexpr int kLabelTop = 28;
constexpr int kLabelWidth = 35;
constexpr int kBarInset = 3;
const char *const kDayKeys[kWeekDays] = {"Sys.Sun.",  "Sys.Mon.", "Sys.Tue.", "Sys.Wed.",
                                         "Sys.Thur.", "Sys.Fri.", "Sys.Sat."};
}  // namespace

CStorePlanTable::CStorePlanTable(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CStorePlanTable"));
  setMinimumSize(kBarLeft + kMinSpan + kButtonColumn, kHeight);
  setMaximumSize(kWidth, kHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  resize(kWidth, kHeight);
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
    // A long translation is cut rather than reach past the table.
    const QSize hint = button->sizeHint();
    button->resize(qMin(hint.width(), kButtonColumn - 2 * kButtonGap),
                   qMin(hint.height(), kRowHeight - 2 * kButtonGap));
    connect(button, &QToolButton::clicked, this, daySlots[i]);
    m_dayButtons[i] = button;
  }
  placeDayButtons();
}

QSize CStorePlanTable::sizeHint() const { return QSize(kWidth, kHeight); }

int CStorePlanTable::hourSpan() const {
  return qBound(kMinSpan, width() - kBarLeft - kButtonColumn, kBarSpan);
}

void CStorePlanTable::placeDayButtons() {
  // Each button in the middle of its row's cell right of the scale.
  const int cellLeft = kBarLeft + hourSpan();
  for (int i = 0; i < kWeekDays; ++i) {
    CPictureButton *button = m_dayButtons[i];
    button->move(cellLeft + (kButtonColumn - button->width()) / 2,
                 kBarTop + kRowHeight * i + (kRowHeight - button->height()) / 2);
  }
}

void CStorePlanTable::resizeEvent(QResizeEvent *) {
  placeDayButtons();
  SetPaintRect();
}

TimeSectTable *CStorePlanTable::timeSectTable(bool clear) {
  if (clear) std::memset(&m_table, 0, sizeof m_table);
  return &m_table;
}

void CStorePlanTable::SetPaintRect() {
  for (int d = 0; d < kWeekDays; ++d)
    for (int k = 0; k < kDaySections; ++k)
      m_rects[d * kDaySections + k] = SectionBarRect(d, m_table.days[d][k], hourSpan());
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
  if (!m_back.isNull()) drawBackground(painter);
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

// The picture holds the full-width scale: narrower, each hour line is drawn
// with the picture's strip around it (its label with it) at the line's new
// place, so lines and labels stay sharp; the left and right parts move as
// they are.
void CStorePlanTable::drawBackground(QPainter &painter) const {
  const int span = hourSpan();
  if (span == kBarSpan) {
    painter.drawPixmap(0, 0, m_back);
    return;
  }
  const auto lineAt = [](int hour, int hours) { return kBarLeft + hour * hours / 24; };
  int left = 0;
  for (int h = 0; h <= 24; ++h) {
    const int line = lineAt(h, span);
    const int right = h < 24 ? (line + lineAt(h + 1, span)) / 2 : width();
    const int shift = lineAt(h, kBarSpan) - line;
    painter.drawPixmap(QRect(left, 0, right - left, height()), m_back,
                       QRect(left + shift, 0, right - left, height()));
    left = right;
  }
}
