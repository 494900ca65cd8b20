#pragma once
// Printing TinyXML nodes into memory with the layout of the library's file
// printer (line breaks, four-space indentation, self-closed empty elements),
// and attributes of unsigned 32- and 64-bit values.
#include <tinyxml.h>

#include <cstdint>
#include <string>

// Bounded form: appends the text of `node` and its subtree to the terminated
// text of `buffer` while it fits. `used` counts the bytes used and starts at
// the length of the text already there. 0 when all was appended, -1 when a
// fragment would not fit (the text stays terminated and shorter than the
// capacity; the counter then exceeds it), -2 when a child or attribute failed.
int PrintToBufferSafe(const TiXmlNode *node, char *buffer, int capacity, int depth, int *used);
int PrintToBufferSafe(const TiXmlAttribute *attribute, char *buffer, int capacity, int depth,
                      int *used);

// Empties the buffer and prints the document at depth 0; the caller sets
// `used` to 0. True when everything fitted.
[[nodiscard]] bool SaveToBuffer(const TiXmlDocument &document, char *buffer, int capacity,
                                int *used);

// Growing form: appends to `text`; there is no unbounded raw-buffer form.
void PrintToBuffer(const TiXmlNode *node, std::string *text, int depth);
void PrintToBuffer(const TiXmlAttribute *attribute, std::string *text, int depth);
[[nodiscard]] bool SaveToBuffer(const TiXmlDocument &document, std::string *text);

// The value in unsigned decimal (4294967295 prints as ten digits), replacing
// the value of an attribute of that name.
void SetAttribute(TiXmlElement *element, const char *name, uint32_t value);
void SetAttribute(TiXmlElement *element, const char *name, uint64_t value);
