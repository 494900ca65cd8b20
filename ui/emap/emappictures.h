#pragma once
// The e-map's own small pictures (hot-point icons, pan and zoom buttons,
// the thumbnail's toggle), drawn at build time into the resources folder's
// "images" subfolder.
#include <QString>

// The path of one of them, e.g. EmapPicture("map_camera.png").
QString EmapPicture(const char *name);
