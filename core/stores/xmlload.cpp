#include "xmlload.h"

#include <tinyxml.h>

#include <QByteArray>
#include <QFile>
#include <cstring>

#include "wholefileread.h"

namespace {

// Position after the first occurrence of `end` at or after `from`, or size.
std::size_t skipPast(const char *data, std::size_t size, std::size_t from, const char *end) {
  const std::size_t n = std::strlen(end);
  for (std::size_t i = from; i + n <= size; ++i) {
    if (std::memcmp(data + i, end, n) == 0) return i + n;
  }
  return size;
}

bool startsWith(const char *data, std::size_t size, std::size_t at, const char *text) {
  const std::size_t n = std::strlen(text);
  return at + n <= size && std::memcmp(data + at, text, n) == 0;
}

// Line ends as the library's own file loader leaves them: CR LF and lone CR
// become LF.
QByteArray normaliseLineEnds(const QByteArray &raw) {
  if (!raw.contains('\r')) return raw;
  QByteArray out;
  out.reserve(raw.size());
  for (int i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      out.append(raw[i]);
      continue;
    }
    out.append('\n');
    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace

bool XmlNestingWithin(const char *data, std::size_t size, int maxDepth) {
  if (!data) return true;
  int depth = 0;
  std::size_t i = 0;
  while (i < size) {
    if (data[i] != '<') {
      ++i;
      continue;
    }
    if (startsWith(data, size, i, "<!--")) {
      i = skipPast(data, size, i + 4, "-->");
    } else if (startsWith(data, size, i, "<![CDATA[")) {
      i = skipPast(data, size, i + 9, "]]>");
    } else if (startsWith(data, size, i, "<?") || startsWith(data, size, i, "<!")) {
      i = skipPast(data, size, i + 2, ">");
    } else if (startsWith(data, size, i, "</")) {
      if (depth > 0) --depth;
      i = skipPast(data, size, i + 2, ">");
    } else {
      // An opening tag: a level unless it closes itself.
      // A quote opens a value only after '=', as the library reads it.
      bool selfClosing = false;
      char quote = 0;
      char previous = 0;
      std::size_t j = i + 1;
      for (; j < size; ++j) {
        const char c = data[j];
        if (quote) {
          if (c == quote) quote = 0;
          continue;
        }
        if ((c == '"' || c == '\'') && previous == '=') {
          quote = c;
        } else if (c == '>') {
          selfClosing = data[j - 1] == '/';
          break;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') previous = c;
      }
      if (!selfClosing && ++depth > maxDepth) return false;
      i = j + 1;
    }
  }
  return true;
}

bool ParseXmlText(TiXmlDocument &document, const QByteArray &text) {
  if (!XmlNestingWithin(text.constData(), static_cast<std::size_t>(text.size()))) return false;
  // The library steps over a UTF-8 character whole, by the length its first
  // byte announces, even where the text ends inside it: a damaged file cut
  // there would be read on past its end. Zeros as long as the longest
  // character stop it.
  QByteArray padded(text);
  padded.append(QByteArray(4, '\0'));
  document.Clear();
  document.Parse(padded.constData(), nullptr, TIXML_DEFAULT_ENCODING);
  return !document.Error();
}

bool LoadXmlDocument(TiXmlDocument &document, const char *path, int *readError) {
  if (readError) *readError = 0;
  if (!path) return false;
  QByteArray bytes;
  int error = 0;
  switch (ReadWholeFile(QFile::decodeName(path), &bytes, &error)) {
    case WholeFileRead::Read:
      break;
    case WholeFileRead::ReadFailed:
      // Not the file's fault: nothing of it is parsed, so that nothing is
      // taken for what it holds.
      if (readError) *readError = error;
      document.Clear();
      document.SetValue(path);
      return false;
    case WholeFileRead::NotOpened:
      return false;
  }
  const bool parsed = ParseXmlText(document, normaliseLineEnds(bytes));
  document.SetValue(path);
  return parsed;
}
