#pragma once
// The notice that live recordings stopped, one for a folder and cause while
// it is shown: each recording that stops meanwhile for the same is named in
// it, so that a full or failing disk brings one pop-up naming every channel.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class CTipMessageWidget;

class CRecordStopTips {
 public:
  // Shows a new notice of `text` (the main window's pop-up).
  using Shower = std::function<CTipMessageWidget *(const QString &text)>;
  explicit CRecordStopTips(Shower show) : m_show(std::move(show)) {}

  // The recording of `channel` stopped as `told` (a folder message) says:
  // added to the notice of the same still shown, which comes to the front
  // and stays anew, else told in a new one. The notice that names it.
  CTipMessageWidget *Tell(const QString &told, const QString &channel);

 private:
  struct Shown {
    QPointer<CTipMessageWidget> tip;
    QStringList channels;  // named in it
  };
  Shower m_show;
  QHash<QString, Shown> m_shown;  // by what they tell
};
