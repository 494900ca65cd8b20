#pragma once
// A tool button whose picture comes from a skin file of the icons folder.
#include <QToolButton>

class CPictureIcon : public QToolButton {
  Q_OBJECT
 public:
  explicit CPictureIcon(QWidget *parent = nullptr);

  // Picture named by "Panegrid/<name>" in the file; as background or as icon.
  void SetIcon(const QString &name, bool asBackground, const QString &file);
  QString IconName() const { return m_iconName; }

 private:
  QString m_picFolder;
  QString m_iconName;
};
