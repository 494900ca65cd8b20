#pragma once
// The FFmpeg set-up every decoder and picture object shares: FFmpeg writes
// no log output inside the host process. Registration is automatic in the
// FFmpeg generation this builds on, so nothing else is needed.
namespace pixmill {

class CQuavCodec {
 public:
  CQuavCodec();
};

}  // namespace pixmill
