#pragma once
// Marks what the video-window library exports; everything else is built
// with hidden visibility.
#include <QtCore/qglobal.h>

#if defined(PANEGRID_STATIC)
#define PANEGRID_EXPORT
#elif defined(PANEGRID_LIBRARY)
#define PANEGRID_EXPORT Q_DECL_EXPORT
#else
#define PANEGRID_EXPORT Q_DECL_IMPORT
#endif
