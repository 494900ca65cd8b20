#pragma once
// What the skin needs of a picture button: the widget kit's picture button
// implements it, so the application context styles buttons without
// depending on widgets.
#include <QStringList>

class CSkinButtonTarget {
 public:
  virtual ~CSkinButtonTarget() = default;
  virtual bool isCheckable() const = 0;
  // Normal, hover, pressed, disabled; for checkable buttons the same four
  // again for the checked state.
  virtual void setPictures(const QStringList &pictures) = 0;
  // One style-sheet colour text per state, in the order of the pictures.
  virtual void setTextColors(const QStringList &colours) = 0;
  // Minimum and maximum size both w x h.
  virtual void setFixedSkinSize(int width, int height) = 0;
};
