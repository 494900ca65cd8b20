// Pictures of the main window frame.
#include "painter.h"

namespace {
QImage topBand() { return skin::verticalGradient(8, 48, QColor(36, 110, 180), QColor(30, 38, 51)); }
const SkinPictureRegistration reg(QStringLiteral("main_band.png"), topBand);
}  // namespace
