#include "platform/net/Xml.h"

#include <QXmlStreamReader>

#include <optional>

#include "platform/process/UserFile.h"

namespace platform::net {

namespace {

// One open element.
struct Open {
    std::optional<std::size_t> entry;  // its index among the results when it is one
    std::optional<std::size_t> owner;  // the entry whose child it is
    std::string name;
    std::size_t textStart = 0;         // where its text begins in the collected text
};

class FieldReader {
public:
    FieldReader(const std::string& tagName, std::uint64_t maxText, const std::function<bool()>& stopped)
        : m_tag(QString::fromStdString(tagName)), m_maxText(maxText), m_stopped(stopped)
    {
    }

    std::vector<XmlFields> Read(const QByteArray& document)
    {
        QXmlStreamReader reader(document);
        // Element names as written, prefixes and all.
        reader.setNamespaceProcessing(false);
        unsigned tokens = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (++tokens % 256 == 0 && m_stopped && m_stopped()) return {};
            switch (token) {
            case QXmlStreamReader::StartElement:
                if (m_open.size() >= kXmlMaxDepth) return {};
                Start(reader.qualifiedName());
                break;
            case QXmlStreamReader::EndElement:
                if (!End()) return {};
                break;
            case QXmlStreamReader::Characters:
                // Text made only of white space between elements is not kept.
                if (m_capturing > 0 && !reader.isWhitespace()) {
                    const QByteArray text = reader.text().toUtf8();
                    m_text.append(text.constData(), static_cast<std::size_t>(text.size()));
                }
                break;
            default: break;
            }
        }
        if (reader.hasError()) return {};
        return std::move(m_elements);
    }

private:
    void Start(QStringView name)
    {
        Open open;
        if (!m_open.empty() && m_open.back().entry) {
            open.owner = m_open.back().entry;
            open.name = name.toUtf8().toStdString();
            open.textStart = m_text.size();
            ++m_capturing;
        }
        if (name == m_tag) {
            open.entry = m_elements.size();
            m_elements.emplace_back();
        }
        m_open.push_back(std::move(open));
    }

    // False when the fields taken so far pass their limit.
    bool End()
    {
        if (m_open.empty()) return true;
        Open open = std::move(m_open.back());
        m_open.pop_back();
        if (!open.owner) return true;
        --m_capturing;
        XmlFields& fields = m_elements[*open.owner];
        if (!fields.contains(open.name)) {
            m_taken += m_text.size() - open.textStart;
            if (m_taken > m_maxText) return false;
            fields.emplace(std::move(open.name), m_text.substr(open.textStart));
        }
        if (m_capturing == 0) m_text.clear();
        return true;
    }

    QString m_tag;
    std::uint64_t m_maxText;
    const std::function<bool()>& m_stopped;
    std::vector<Open> m_open;
    std::vector<XmlFields> m_elements;
    std::string m_text;           // the text of the open captured children, in document order
    std::size_t m_capturing = 0;  // how many open elements are children of an entry
    std::uint64_t m_taken = 0;    // bytes of text kept in fields so far
};

}  // namespace

std::vector<XmlFields> ReadElementFields(const std::string& file, const std::string& tagName, std::uint64_t maxBytes,
                                         const std::function<bool()>& stopped)
{
    const auto content = process::ReadOwnFile(file, maxBytes ? maxBytes : UINT64_MAX);
    if (!content) return {};
    // Nested entries each keep a child's text: bounded, so that no document
    // makes the fields much larger than itself.
    const std::uint64_t maxText = 4 * static_cast<std::uint64_t>(content->size()) + 4096;
    return FieldReader(tagName, maxText, stopped)
        .Read(QByteArray::fromRawData(content->data(), static_cast<qsizetype>(content->size())));
}

}  // namespace platform::net
