#pragma once
// The library's skin values: resource folders and the entries of
// "OEMStyle.conf" it needs, read once and kept until the last grid goes.
#include <QColor>
#include <QString>

// Parses "r:g:b" into the colour (alpha kept); false leaves the colour alone.
bool ParseColorText(const QString &text, QColor &colour);

class CPanegridStyle {
 public:
  static CPanegridStyle *GetInstance();
  static void ReleaseInstance();

  QString GetIconPath(const QString &name) const;
  QString ReadConfValue(const QString &key, const QString &file) const;
  QString ButtonStyleSheet(const QString &group, bool hideMenuIndicator, const QString &file) const;

  QString m_iconsFolder;
  QString m_resourcesFolder;
  QString m_buttonsFolder;
  int BarPlace = 0;
  int BarHeight = 0;
  int stopbtnMinWidth = 0;
  int stopbtnMaxWidth = 0;
  int stopbtnHeight = 0;
  int OneScreenbtnWidth = 0;
  int OneScreenbtnHeight = 0;
  QString m_monitorBarStyle;
  QString m_titleStyle;
  QColor flushColor{249, 249, 249, 255};

 private:
  CPanegridStyle();
};
