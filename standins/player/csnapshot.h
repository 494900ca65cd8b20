#pragma once
// CatchPic: the last picture written as JPEG or BMP.
#include <string>

#include "cpixmillhost.h"

namespace player {

// False when there is no picture to write (*error 0) or its file could not
// be written whole (*error the errno; nothing is left behind).
[[nodiscard]] bool writeSnapshot(const Picture &picture, const std::string &path, bool jpeg,
                                 int *error = nullptr);

}  // namespace player
