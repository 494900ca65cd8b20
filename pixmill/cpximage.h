#pragma once
// The still-picture loader handed to the host through CreatePxImage: the
// first picture of a file, scaled into a tightly packed YUV 4:2:0 picture.
#include "cquavcodec.h"
#include "pxapi.h"

namespace pixmill {

class CPxImage : public IPxImage {
 public:
  CPxImage();
  virtual ~CPxImage();

  int Load(const char *path, int width, int height, PxImageInfo *out) override;
  int Release() override;

  // Output size for a srcW x srcH picture asked as width x height.
  static void FitSize(int srcW, int srcH, int width, int height, int *outW, int *outH);

 private:
  void FreePicture();

  CQuavCodec m_quav;
  PxImageInfo m_info{};
};

}  // namespace pixmill
