#pragma once
// What a local record file's name and header say about the player SDK that
// opens it.
#include <QtCore/QString>

// The manufacturer code a record file name carries: the text after the last
// "/" up to its first "_", read as a decimal number (0 when it is none). An
// AVI file ("avi" extension, in any case) has code 0.
int RecordFileCode(const QString &path);
bool IsAviFileName(const QString &path);

// A file this system recorded itself: larger than 1036 bytes and starting
// with the five bytes "264DV".
bool IsLocalRecordFile(const QString &path);
