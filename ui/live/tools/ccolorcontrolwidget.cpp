/*
 * Shows four colour sliders with number labels and keeps them in step with the active live window.
 * A slider move runs through its slot into Send, which hands the complete set of four values to
 * CRealPlayHandle. In the other direction RefreshColor asks for the colour of a live window, and
 * slot_SetColorPose puts reported numbers on screen. The enum order brightness, contrast,
 * saturation, hue indexes sliders and labels alike, whatever order the rows are laid out in.
 */
#include "ccolorcontrolwidget.h"

#include <QGridLayout>
#include <QLabel>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cmyslider.h"
#include "crealplayhandle.h"
#include "livewndview.h"

namespace {
constexpr int kOemStacked = 1;
constexpr int kOemDark = 2;
constexpr int kValueWidth = 30;
}  // namespace

CColorControlWidget::CColorControlWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CColorControlWidget"));
  // The keys must stay in enum order, because the same index picks the slider, the label and the
  // value Send fills in.
  const char *keys[kCount] = {"Brightness:", "contrast:", "saturation:", "hue:"};
  QLabel *captions[kCount];
  for (int i = 0; i < kCount; ++i) {
    captions[i] = new QLabel(CInitLanguage::GetInstance()->GetString(QLatin1String(keys[i])), this);
    m_sliders[i] = new CMySlider(this);
    m_sliders[i]->setRange(kMin, kMax);
    m_sliders[i]->setValue(kStart);
    m_values[i] = new QLabel(QString::number(kStart), this);
    m_values[i]->setFixedWidth(kValueWidth);
    // This keeps the label in step with user moves; code that sets a slider silently has to set
    // its label as well.
    connect(m_sliders[i], &CMySlider::valueChanged, m_values[i], qOverload<int>(&QLabel::setNum));
  }
  auto *grid = new QGridLayout(this);
  grid->setHorizontalSpacing(2);
  const int oem = CAppContext::instance()->oemType();
  // Rows in the order the form shows them: brightness, hue, contrast, saturation.
  const int order[kCount] = {kBrightness, kHue, kContrast, kSaturation};
  if (oem == kOemStacked) {
    grid->setVerticalSpacing(2);
    grid->setAlignment(Qt::AlignCenter);
    const int stacked[kCount] = {kBrightness, kContrast, kHue, kSaturation};
    for (int r = 0; r < kCount; ++r) {
      const int i = stacked[r];
      // Each control takes two grid rows here: the contrast caption, at r = 1, sits in row 2
      // across both columns, with its slider and number in row 3.
      grid->addWidget(captions[i], r * 2, 0, 1, 2);
      grid->addWidget(m_sliders[i], r * 2 + 1, 0);
      grid->addWidget(m_values[i], r * 2 + 1, 1);
    }
  } else {
    for (int r = 0; r < kCount; ++r) {
      const int i = order[r];
      grid->addWidget(captions[i], r, 0);
      grid->addWidget(m_sliders[i], r, 1);
      grid->addWidget(m_values[i], r, 2);
    }
  }
  if (oem == kOemDark) setStyleSheet(QStringLiteral("color:rgb(255,255,255);"));

  connect(m_sliders[kBrightness], &CMySlider::valueChanged, this,
          &CColorControlWidget::slot_ColorChanged);
  connect(m_sliders[kContrast], &CMySlider::valueChanged, this,
          &CColorControlWidget::slot_ContrastChanged);
  connect(m_sliders[kSaturation], &CMySlider::valueChanged, this,
          &CColorControlWidget::slot_SaturationChanged);
  connect(m_sliders[kHue], &CMySlider::valueChanged, this, &CColorControlWidget::slot_HueChanged);
}

void CColorControlWidget::Send(int which, int value) {
  int v[kCount];
  // The moved slider's value comes from the signal and the rest from their sliders: contrast moved
  // to 80 with the others at 64 sends 64, 80, 64, 64.
  for (int i = 0; i < kCount; ++i) v[i] = i == which ? value : m_sliders[i]->value();
  CRealPlayHandle::GetInstance()->SetColor(v[kBrightness], v[kContrast], v[kSaturation], v[kHue]);
}

void CColorControlWidget::slot_ColorChanged(int value) { Send(kBrightness, value); }
void CColorControlWidget::slot_ContrastChanged(int value) { Send(kContrast, value); }
void CColorControlWidget::slot_SaturationChanged(int value) { Send(kSaturation, value); }
void CColorControlWidget::slot_HueChanged(int value) { Send(kHue, value); }

void CColorControlWidget::slot_SetColorPose(int brightness, int contrast, int saturation, int hue) {
  // The sliders' setValue is silent: what the device reported is not sent
  // back to it. The labels show the reported numbers, the sliders clamp.
  const int v[kCount] = {brightness, contrast, saturation, hue};
  for (int i = 0; i < kCount; ++i) m_sliders[i]->setValue(v[i]);
  // A reported 200 leaves the slider at 128 beside a label of 200, and moving another slider then
  // sends 128 for this one.
  for (int i = 0; i < kCount; ++i) m_values[i]->setNum(v[i]);
}

void CColorControlWidget::RefreshColor(int window) {
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  if (!record) return;
  // For a live window the controls keep their present numbers here; new ones are shown through
  // slot_SetColorPose.
  if (ReadLiveWnd(window).live) {
    CRealPlayHandle::GetInstance()->GetColor(record);
    return;
  }
  for (int i = 0; i < kCount; ++i) {
    m_sliders[i]->setValue(kStart);
    m_values[i]->setNum(kStart);
  }
}
