#pragma once
// Results shared by the XML stores of the user folder.
constexpr int kXmlNoPath = -101;       // no path, or a save before any load
constexpr int kXmlFileError = -102;    // cannot be loaded, parsed or written
constexpr int kXmlReadError = -103;    // there, but the disk kept failing its read
constexpr int kXmlNoRoot = -201;       // the root element is missing
constexpr int kXmlNoAttribute = -202;  // a required attribute is missing
constexpr int kXmlNoNumber = -401;     // a required number attribute is missing
constexpr int kXmlNoText = -402;       // a required text attribute is missing
