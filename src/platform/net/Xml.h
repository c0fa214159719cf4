#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// XML documents read on Qt Xml, in place of the system's XML document object.
namespace platform::net {

// One element's child elements: element name -> text content (the text of the
// child and all its descendants). When two children share a name the first counts.
using XmlFields = std::map<std::string, std::string>;

// The deepest nesting read; a real catalogue nests four or five levels.
inline constexpr std::size_t kXmlMaxDepth = 256;

// Every element named tagName, at any depth and whatever the root, in document
// order. The file is one the program keeps (the cached catalogue). The document
// is read as a stream, in time linear in its size, and gives none when it
// cannot be read (ReadOwnFile, platform/process/UserFile.h), is larger
// than maxBytes, is not well-formed XML, nests deeper than kXmlMaxDepth, or
// when stopped() turns true while it is read (asked every few hundred
// tokens). External entities are never fetched.
std::vector<XmlFields> ReadElementFields(const std::string& file, const std::string& tagName,
                                         std::uint64_t maxBytes = 1u << 20,
                                         const std::function<bool()>& stopped = {});

}  // namespace platform::net
