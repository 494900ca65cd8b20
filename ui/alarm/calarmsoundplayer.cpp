/*
 * Plays an alarm's sound from a local file through QSoundEffect; a new alarm replaces the effect
 * of the last one, and without an output device nothing is played.
 */
#include <QAudioDeviceInfo>
#include <QLoggingCategory>
#include <QSoundEffect>
#include <QUrl>
#include <memory>

#include "ialarmsound.h"

namespace {

Q_LOGGING_CATEGORY(lcAlarmSound, "zorv.ui.alarm.sound", QtWarningMsg)

class CAlarmSoundPlayer : public IAlarmSound {
 public:
  void Play(const QString &path) override {
    if (QAudioDeviceInfo::defaultOutputDevice().isNull()) {
      qCDebug(lcAlarmSound) << "no sound device: alarm sound not played";
      return;
    }
    // Kept until the next alarm: the effect plays while it lives.
    m_effect.reset(new QSoundEffect);
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->play();
  }

 private:
  std::unique_ptr<QSoundEffect> m_effect;
};

}  // namespace

// The caller owns the player; CAlarmVideoDlg puts it into a smart pointer.
IAlarmSound *NewAlarmSoundPlayer() { return new CAlarmSoundPlayer; }
