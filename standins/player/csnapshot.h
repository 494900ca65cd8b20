#pragma once
// CatchPic: the last picture written as JPEG or BMP.
#include <string>

#include "cpixmillhost.h"

namespace player {

bool writeSnapshot(const Picture &picture, const std::string &path, bool jpeg);

}  // namespace player
