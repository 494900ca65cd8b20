#include "crtmonitoroption.h"

#include <QVBoxLayout>
#include <QWheelEvent>

#include "cdevicetreewidget.h"
#include "modulemessage.h"

CRTMonitorOption::CRTMonitorOption(QWidget *parent) : QScrollArea(parent) {
  auto *form = new QWidget;
  form->setObjectName(QStringLiteral("CRTMonitorOption"));
  auto *layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_deviceTree = new CDeviceTreeWidget(form);
  layout->addWidget(m_deviceTree);
  setWidget(form);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
}

int CRTMonitorOption::OnDeviceEvent(ModuleMessage *body) {
  if (!body) return 0;
  switch (body->code) {
    case UI_INFO_NOTICE:
    case UI_COLOR:
      break;
    default:
      m_deviceTree->OnDeviceStateNotice(body);
      break;
  }
  return 0;
}

void CRTMonitorOption::wheelEvent(QWheelEvent *event) { event->accept(); }
