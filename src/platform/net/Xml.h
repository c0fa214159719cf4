#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// XML documents read on Qt Xml, in place of the system's XML document object.
namespace platform::net {

// One element's child nodes: node name -> text content (the text of the child
// and all its descendants). When two children share a name the first counts.
using XmlFields = std::map<std::string, std::string>;

// Every element named tagName, at any depth and whatever the root, in document
// order. A file that cannot be read, is larger than maxBytes or is not
// well-formed XML gives none. External entities are never fetched.
std::vector<XmlFields> ReadElementFields(const std::string& file, const std::string& tagName,
                                         std::uint64_t maxBytes = 1u << 20);

}  // namespace platform::net
