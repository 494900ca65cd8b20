#pragma once
// Registry of skin pictures: each paint_<feature>.cpp registers the pictures
// of its feature with a relative file name under Resources/.
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

struct SkinPicture {
  QString relativePath;  // e.g. "buttons/sys_bdbtn_normal.png"
  std::function<QImage()> draw;
};

std::vector<SkinPicture> &skinPictures();

struct SkinPictureRegistration {
  SkinPictureRegistration(const QString &path, std::function<QImage()> draw) {
    skinPictures().push_back({path, std::move(draw)});
  }
};

// Shared drawing helpers so that every picture has one look.
namespace skin {
QImage canvas(int w, int h, const QColor &fill = Qt::transparent);
QImage verticalGradient(int w, int h, const QColor &top, const QColor &bottom);
}  // namespace skin
