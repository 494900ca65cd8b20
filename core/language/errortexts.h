#pragma once
// Translated "Tip." texts of module-message results and the mappings of
// lower-level error codes onto the codes those texts know.
#include <QString>

struct ModuleMessage;

// The text for the message's code and error value; empty for a code
// without a table.
QString EventErrorText(const ModuleMessage &message);
// The open-video table applied to the int at byte 20.
QString ReplyErrorText(const ModuleMessage &message);
// The open-video table applied to a result value.
QString ReplyErrorText(int value);

// Adapter error of a failed live start -> open-video code.
void MapOpenVideoError(int adapterError, int *out);
// Stream event code -> stream-table code.
void MapRecordError(int eventCode, int *out);

// Alarm type -> capture file-type code (pictures and recordings); any other
// type leaves `code` unchanged.
void MakeFileTypeCode(int alarmType, int *code, bool picture);
// The inverse; any other code leaves `alarmType` unchanged.
void FileTypeIndex(int code, int *alarmType);
