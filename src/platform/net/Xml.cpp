#include "platform/net/Xml.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>

namespace platform::net {

namespace {

std::string TextOf(const QDomNode& node)
{
    // An element's text is that of all its descendants; other nodes carry their own value.
    return (node.isElement() ? node.toElement().text() : node.nodeValue()).toStdString();
}

}  // namespace

std::vector<XmlFields> ReadElementFields(const std::string& file, const std::string& tagName, std::uint64_t maxBytes)
{
    std::vector<XmlFields> elements;
    QFile input(QString::fromStdString(file));
    if (!input.open(QIODevice::ReadOnly)) return elements;
    if (maxBytes && static_cast<std::uint64_t>(input.size()) > maxBytes) return elements;
    QDomDocument document;
    if (!document.setContent(input.readAll())) return elements;

    const QDomNodeList nodes = document.elementsByTagName(QString::fromStdString(tagName));
    for (int i = 0; i < nodes.count(); ++i) {
        XmlFields fields;
        for (QDomNode child = nodes.at(i).firstChild(); !child.isNull(); child = child.nextSibling())
            fields.emplace(child.nodeName().toStdString(), TextOf(child));  // keeps the first of a name
        elements.push_back(std::move(fields));
    }
    return elements;
}

}  // namespace platform::net
