#pragma once
// The picture colour of the active live window's channel: brightness,
// contrast, saturation and hue sliders, sent to the device as they move and
// read back from it when the active window changes.
//
// Threads: GUI only; the tool box hands it the device's values there.
#include <QWidget>

class CMySlider;
class QLabel;

class CColorControlWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMin = 1;
  static constexpr int kMax = 128;
  static constexpr int kStart = 64;

  explicit CColorControlWidget(QWidget *parent = nullptr);

  void RefreshColor(int window);

  // In the order brightness, contrast, saturation, hue.
  CMySlider *slider(int which) const { return m_sliders[which]; }
  QLabel *valueLabel(int which) const { return m_values[which]; }

 public slots:
  void slot_ColorChanged(int value);
  void slot_ContrastChanged(int value);
  void slot_SaturationChanged(int value);
  void slot_HueChanged(int value);
  // Values reported by the device; shown without being sent back.
  void slot_SetColorPose(int brightness, int contrast, int saturation, int hue);

 private:
  enum { kBrightness, kContrast, kSaturation, kHue, kCount };
  void Send(int which, int value);

  CMySlider *m_sliders[kCount] = {};
  QLabel *m_values[kCount] = {};
};
