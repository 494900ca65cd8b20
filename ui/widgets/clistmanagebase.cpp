/*
 * Keeps the new-item button placed as rows come and go. Adding a row shifts it one step, removing
 * one recomputes it from the row count, and a resize recomputes it from the last row's position.
 * The resize also sets how many rows count as fitting, which the removal depends on.
 */
#include "clistmanagebase.h"

#include <QLayout>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cmylistitem.h"
#include "cpushbutton.h"

namespace {
constexpr int kButtonStep = 27;  // a row and the spacing below it
constexpr int kRowFitStep = 26;
constexpr int kBottomGap = 30;
}  // namespace

CListManageBase::CListManageBase(QWidget *parent) : CMyCtrlList(parent) {
  const CAppContext *ctx = CAppContext::instance();
  setObjectName(QStringLiteral("listmanage"));
  setStyleSheet(QStringLiteral("QWidget#listmanage{border:-5px solid #cccccc;%1}")
                    .arg(ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"),
                                        QStringLiteral("OEMStyle.conf"))));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  m_newBtn = new CPushButton(this);
  m_newBtn->setFocusPolicy(Qt::NoFocus);
  int w = 0, h = 0;
  m_newBtn->setStyleSheet(ctx->toolButtonStyle(QStringLiteral("Bus_addTourItem"), &w, &h, false,
                                               false, QStringLiteral("PicSetting.Conf")));
  if (w > 0 && h > 0) m_newBtn->setFixedSize(w, h);
  m_btnWidth = w;
  connect(m_newBtn, &CPushButton::clicked, this, &CListManageBase::newItem);
  connect(this, &CMyCtrlList::itemRemoved, this, &CListManageBase::listItemRemoved);
}

CMyListItem *CListManageBase::createItem(const QString &text) {
  CMyListItem *row = addItem(text);
  // In a list 300 high the button stops at y 270, however many rows follow.
  m_newBtn->move(m_newBtn->x(), qMin(m_newBtn->y() + kButtonStep, height() - kBottomGap));
  return row;
}

void CListManageBase::clear() {
  CMyCtrlList::clear();
  // The base clear() emits no itemRemoved, so the button is moved back here.
  m_newBtn->move(m_btnX, 0);
}

void CListManageBase::newItem() {
  // Sent before the row exists; the new row is announced by setCurrentItem below.
  emit itemCreated();
  CMyListItem *row =
      createItem(CInitLanguage::GetInstance()->GetString(QStringLiteral("List.new Item")));
  setCurrentItem(row, true);
}

void CListManageBase::listItemRemoved(int) {
  // The row has already left the list here: with 3 remaining, the button goes to 81. While the
  // rows still fill the list it stays at the bottom.
  if (count() < m_rowsFit) m_newBtn->move(m_newBtn->x(), count() * kButtonStep);
}

void CListManageBase::resizeEvent(QResizeEvent *event) {
  CMyCtrlList::resizeEvent(event);
  // A viewport 260 high gives 260 / 26 - 1 = 9 rows.
  m_rowsFit = maximumViewportSize().height() / kRowFitStep - 1;
  // Rows added before the first show are not placed yet: place them first.
  if (widget() && widget()->layout()) widget()->layout()->activate();
  // Centred while still 0, then kept on later resizes.
  if (m_btnX == 0) m_btnX = (width() - m_btnWidth) / 2;
  int y = 0;
  if (count() >= m_rowsFit)
    y = height() - kBottomGap;
  else if (count() > 0)
    y = qMax(0, item(count() - 1)->y() + kButtonStep);
  m_newBtn->move(m_btnX, y);
}
