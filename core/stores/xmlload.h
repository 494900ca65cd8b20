#pragma once
// The one way XML stores are read: the file is scanned for its nesting depth
// before the library parses it, because the library's parser recurses once
// per level and a hostile file nested tens of thousands deep would overflow
// the stack. No store nests anywhere near kMaxXmlDepth.
#include <cstddef>

class QByteArray;
class TiXmlDocument;

constexpr int kMaxXmlDepth = 256;

// True when no element of the text is nested deeper than maxDepth levels.
// Counts the way the library parses: comments, CDATA, declarations and
// quoted attribute values open no level.
bool XmlNestingWithin(const char *data, std::size_t size, int maxDepth = kMaxXmlDepth);

// Parses the text into the document; false when it is nested too deep or
// does not parse. Nothing past the text's end is read.
bool ParseXmlText(TiXmlDocument &document, const QByteArray &text);

// Loads the file into the document; false when it cannot be opened or read,
// is nested too deep or does not parse (the caller's load error). A read the
// disk kept failing sets *readError (may be null; 0 otherwise) to its errno:
// the file is sound as far as anyone knows and stays where it is, untouched,
// never kept aside as damaged nor saved over.
bool LoadXmlDocument(TiXmlDocument &document, const char *path, int *readError = nullptr);
