#pragma once
// Copies a UTF-8 text into a fixed char field whose width includes the
// terminator. A text that does not fit is cut at a character boundary, so
// the field never ends in half a character.
#include <cstddef>

void CopyTextField(char *dst, size_t width, const char *src);

// Parses a decimal integer the way the stored files have always been read:
// leading number only, anything else reads as 0.
int ReadIntText(const char *text);

// Reads a stored record id: true when the text is a decimal number in
// 1..INT_MAX (ids are written unsigned, so a larger number is a negative id
// that went through the file, not a record to clamp).
bool ReadIdText(const char *text, int *id);
