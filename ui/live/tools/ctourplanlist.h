#pragma once
// The monitor (tour) tasks of the user's monitor scheme, each with a
// toggle that starts or stops it in the live grid. At most one runs.
//
// Threads: GUI only; stopping the runner waits for its thread here.
#include <QWidget>

#include "cmyctrllist.h"
#include "cmylistitem.h"

class QToolButton;
class XMLTask;

class CTourPlanListItem : public CMyListItem {
  Q_OBJECT
 public:
  explicit CTourPlanListItem(QWidget *parent = nullptr);

  bool isExecuting() const;
  // Silent: no sig_TourChanged.
  void setExecuting(bool on);
  QToolButton *executeButton() const { return m_BtnExecute; }

 signals:
  void sig_TourChanged(int position, bool on);

 public slots:
  void slot_executeTourChanged(bool on);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  QToolButton *m_BtnExecute = nullptr;
};

class CTourPlanList : public CMyCtrlList {
  Q_OBJECT
 public:
  explicit CTourPlanList(QWidget *parent = nullptr);
  ~CTourPlanList() override;

  void LoadTasks();
  CTourPlanListItem *tourItem(int index) const;

 public slots:
  void slot_itemUpdate();
  void slot_changeTourPlan(int position, bool on);

 private:
  void StopRunner();
};

class CPlanTaskContralWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CPlanTaskContralWidget(QWidget *parent = nullptr);
  CTourPlanList *list() const { return m_list; }

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  CTourPlanList *m_list = nullptr;
};
