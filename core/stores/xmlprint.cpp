/*
 * Turns a TinyXML tree into text in memory by walking it recursively and handing small fragments
 * to one sink, which either grows a string or fills a caller's bounded buffer. printNode picks the
 * form by node type and printElement calls back into it for the children, so one walk serves both
 * targets. The first fragment that does not fit ends the walk through the negative results. The
 * public entry points check their pointers first, because the sink uses them unchecked.
 */
#include "xmlprint.h"

#include <cstdio>
#include <cstring>

namespace {

// Collects the fragments of one print, either into a growing text or into a
// caller's bounded buffer.
class FragmentSink {
 public:
  explicit FragmentSink(std::string *text) : m_text(text) {}
  FragmentSink(char *buffer, int capacity, int *used)
      : m_buffer(buffer), m_capacity(capacity), m_used(used) {}

  // A null m_text is what marks the bounded mode, so a null string must be ruled out before the
  // growing sink is built.
  bool bounded() const { return m_text == nullptr; }

  // 0 when appended, -1 when the fragment does not fit.
  int put(const std::string &fragment) {
    if (!bounded()) {
      m_text->append(fragment);
      return 0;
    }
    const int before = *m_used;
    if (before < 0) return -1;
    // The sum is made in 64 bits and stored clamped, even when the fragment is refused below. The
    // counter then stays at or above the capacity, so later fragments are refused too and the text
    // gets no gap.
    const long long after = static_cast<long long>(before) + fragment.size();
    *m_used = after > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(after);
    // Equality is refused because the terminator needs a byte: with capacity 16 and 10 used, 5
    // more bytes fit and 6 do not.
    if (after >= m_capacity) return -1;
    std::memcpy(m_buffer + before, fragment.data(), fragment.size());
    m_buffer[after] = '\0';
    return 0;
  }

 private:
  std::string *m_text = nullptr;
  char *m_buffer = nullptr;
  int m_capacity = 0;
  int *m_used = nullptr;
};

std::string encoded(const std::string &value) {
  std::string out;
  TiXmlBase::EncodeString(value, &out);
  return out;
}

int indent(FragmentSink &sink, int depth) {
  for (int i = 0; i < depth; ++i) {
    if (sink.put("    ") < 0) return -1;
  }
  return 0;
}

int printAttribute(const TiXmlAttribute *attribute, FragmentSink &sink) {
  const std::string &value = attribute->ValueStr();
  // Encoding turns both quote characters into entities, so either delimiter works. The growing
  // form switches to single quotes when the raw value holds a double quote; the bounded form keeps
  // double quotes.
  const char quote = (!sink.bounded() && value.find('"') != std::string::npos) ? '\'' : '"';
  std::string text = encoded(attribute->NameTStr());
  text += '=';
  text += quote;
  text += encoded(value);
  text += quote;
  // Sent as one fragment, so a full buffer never ends inside an attribute.
  return sink.put(text);
}

int printNode(const TiXmlNode *node, FragmentSink &sink, int depth);

int printElement(const TiXmlElement *element, FragmentSink &sink, int depth) {
  if (indent(sink, depth) < 0 || sink.put("<" + element->ValueStr()) < 0) return -1;
  for (const TiXmlAttribute *a = element->FirstAttribute(); a; a = a->Next()) {
    if (sink.put(" ") < 0) return -1;
    if (printAttribute(a, sink) < 0) return -2;
  }
  const TiXmlNode *first = element->FirstChild();
  if (!first) return sink.put(" />");
  const std::string closing = "</" + element->ValueStr() + ">";
  // A lone text child stays on the line of its tags, since added line breaks would become part of
  // its content.
  if (first == element->LastChild() && first->ToText()) {
    if (sink.put(">") < 0) return -1;
    if (printNode(first, sink, depth + 1) < 0) return -2;
    return sink.put(closing);
  }
  if (sink.put(">") < 0) return -1;
  for (const TiXmlNode *child = first; child; child = child->NextSibling()) {
    // Text continues the current line and other children start a new one. An element holding the
    // text x and then an empty b prints x right after its opening tag, b indented on the next
    // line, and the closing tag on a third.
    if (!child->ToText() && sink.put("\n") < 0) return -1;
    if (printNode(child, sink, depth + 1) < 0) return -2;
  }
  if (sink.put("\n") < 0 || indent(sink, depth) < 0) return -1;
  return sink.put(closing);
}

int printDeclaration(const TiXmlDeclaration *declaration, FragmentSink &sink) {
  std::string text = "<?xml ";
  const struct {
    const char *label;
    const char *value;
  } parts[] = {{"version", declaration->Version()},
               {"encoding", declaration->Encoding()},
               {"standalone", declaration->Standalone()}};
  for (const auto &part : parts) {
    if (part.value && *part.value) {
      text += part.label;
      text += "=\"";
      text += part.value;
      text += "\" ";
    }
  }
  text += "?>";
  return sink.put(text);
}

int printNode(const TiXmlNode *node, FragmentSink &sink, int depth) {
  switch (node->Type()) {
    case TiXmlNode::TINYXML_DOCUMENT:
      // Children get the document's own depth, so at depth 0 the root element is not indented.
      for (const TiXmlNode *child = node->FirstChild(); child; child = child->NextSibling()) {
        if (printNode(child, sink, depth) < 0) return -2;
        if (sink.put("\n") < 0) return -1;
      }
      return 0;
    case TiXmlNode::TINYXML_ELEMENT:
      return printElement(node->ToElement(), sink, depth);
    case TiXmlNode::TINYXML_TEXT:
      return sink.put(encoded(node->ValueStr()));
    case TiXmlNode::TINYXML_COMMENT:
      if (indent(sink, depth) < 0) return -1;
      return sink.put("<!--" + node->ValueStr() + "-->");
    case TiXmlNode::TINYXML_UNKNOWN:
      if (indent(sink, depth) < 0) return -1;
      return sink.put(node->ValueStr());
    case TiXmlNode::TINYXML_DECLARATION:
      return printDeclaration(node->ToDeclaration(), sink);
    default:
      return 0;
  }
}

}  // namespace

int PrintToBufferSafe(const TiXmlNode *node, char *buffer, int capacity, int depth, int *used) {
  if (!node || !buffer || !used || capacity <= 0) return -1;
  FragmentSink sink(buffer, capacity, used);
  return printNode(node, sink, depth);
}

int PrintToBufferSafe(const TiXmlAttribute *attribute, char *buffer, int capacity, int /*depth*/,
                      int *used) {
  if (!attribute || !buffer || !used || capacity <= 0) return -1;
  FragmentSink sink(buffer, capacity, used);
  return printAttribute(attribute, sink);
}

bool SaveToBuffer(const TiXmlDocument &document, char *buffer, int capacity, int *used) {
  if (!buffer || !used || capacity <= 0) return false;
  // A document without children appends nothing, so this terminator is what makes the buffer a
  // valid empty text.
  buffer[0] = '\0';
  return PrintToBufferSafe(&document, buffer, capacity, 0, used) == 0;
}

void PrintToBuffer(const TiXmlNode *node, std::string *text, int depth) {
  if (!node || !text) return;
  FragmentSink sink(text);
  // The result can be dropped because put does not report failure in growing mode.
  printNode(node, sink, depth);
}

void PrintToBuffer(const TiXmlAttribute *attribute, std::string *text, int /*depth*/) {
  if (!attribute || !text) return;
  FragmentSink sink(text);
  printAttribute(attribute, sink);
}

bool SaveToBuffer(const TiXmlDocument &document, std::string *text) {
  PrintToBuffer(&document, text, 0);
  return text != nullptr;
}

void SetAttribute(TiXmlElement *element, const char *name, uint32_t value) {
  if (!element || !name) return;
  // Goes in as text because the library's integer setter takes a signed int, which cannot hold
  // values above 2147483647.
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  element->SetAttribute(name, text);
}

void SetAttribute(TiXmlElement *element, const char *name, uint64_t value) {
  if (!element || !name) return;
  // The largest value, 18446744073709551615, takes 20 digits and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  element->SetAttribute(name, text);
}
