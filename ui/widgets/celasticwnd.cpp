/*
 * Stacks a title over a content widget and shows or hides the content on a left press on the
 * title, which it sees through an event filter. A CEladticTitle flips its own checked state in its
 * own handler, so the two states run side by side; setExpanded sets both.
 */
#include "celasticwnd.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "celadtictitle.h"

CElasticWnd::CElasticWnd(QWidget *parent) : QWidget(parent) {
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(1, 0, 1, 0);
  m_layout->setSpacing(0);
  m_layout->setAlignment(Qt::AlignTop);
}

void CElasticWnd::setTitleWidget(QWidget *widget, bool isEladticTitle) {
  if (m_title) {
    m_layout->removeWidget(m_title);
    delete m_title;
  }
  m_title = widget;
  // The static_casts to CEladticTitle rely on this flag, so it is set only when the type really
  // matches.
  m_titleIsEladtic = isEladticTitle && qobject_cast<CEladticTitle *>(widget);
  if (!m_title) return;
  m_title->installEventFilter(this);
  // Position 0, since the content may already be in the layout.
  m_layout->insertWidget(0, m_title);
}

void CElasticWnd::setContentWidget(QWidget *widget) {
  if (m_content) {
    m_layout->removeWidget(m_content);
    delete m_content;
  }
  m_content = widget;
  if (m_content) m_layout->addWidget(m_content);
}

void CElasticWnd::setExpanded(bool expanded) {
  if (m_content) m_content->setVisible(expanded);
  if (m_titleIsEladtic) static_cast<CEladticTitle *>(m_title)->setChecked(expanded);
  m_expanded = expanded;
}

void CElasticWnd::setOpened(bool opened) {
  m_opened = opened;
  if (!opened) return;
  setExpanded(true);
  if (m_titleIsEladtic) {
    auto *title = static_cast<CEladticTitle *>(m_title);
    title->setChecked(true);
    title->setClickable(false);
  }
}

void CElasticWnd::setSpacing(int spacing) { m_layout->setSpacing(spacing); }

void CElasticWnd::setMargin(int margin) {
  m_layout->setContentsMargins(margin, margin, margin, margin);
}

bool CElasticWnd::eventFilter(QObject *watched, QEvent *event) {
  // The second press of a quick pair arrives as a double click, which QWidget passes to
  // mousePressEvent: the title toggles on both, so the content must too.
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (watched == m_title && press &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    if (!m_opened) {
      m_expanded = !m_expanded;
      if (m_content) m_content->setVisible(m_expanded);
    }
    // Sent for a pinned section as well.
    emit sig_activeWidget();
  }
  return QWidget::eventFilter(watched, event);
}
