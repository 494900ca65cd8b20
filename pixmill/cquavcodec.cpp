/*
 * Constructing the object swaps FFmpeg's process-wide log callback for one that discards messages.
 */
#include "cquavcodec.h"

#include <cstdarg>

extern "C" {
#include <libavutil/log.h>
}

namespace pixmill {

namespace {
void silentLog(void *, int, const char *, va_list) {}
}  // namespace

CQuavCodec::CQuavCodec() { av_log_set_callback(silentLog); }

}  // namespace pixmill
