/*
 * Provides helpers the information pages share. Statics creates a page's labels from a template
 * table and keeps them in an id map, through which every later call finds them. The free functions
 * size pages, skin and place buttons, and reach the application's shared system information and
 * driver client.
 */
#include "pages/info/InfoPage.h"

#include "board/BoardFactory.h"
#include "frame/AppState.h"

namespace info_page {

void Statics::Create(CBitmapDialog& page, std::initializer_list<StaticText> table)
{
    for (const StaticText& entry : table) {
        // Each label starts left-aligned in the caption colour; a repeated id keeps only the last
        // label in the map.
        auto* label = new CLabel(&page, entry.id);
        label->setGeometry(DluRect(entry.x, entry.y, entry.width, entry.height));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->SetTextColor(kCaptionColor);
        label->SetText(QString::fromUtf8(entry.text));
        page.SetDlgItem(entry.id, label);
        m_labels[entry.id] = label;
    }
}

CLabel* Statics::Get(int id) const
{
    const auto it = m_labels.find(id);
    // Unknown ids give nullptr, so SetText, SetColor, SetTitles and Hide skip ids the table never
    // created.
    return it == m_labels.end() ? nullptr : it->second;
}

void Statics::SetText(int id, const std::string& text)
{
    if (CLabel* label = Get(id)) label->SetText(Text(text));
}

void Statics::SetColor(std::initializer_list<int> ids, COLORREF color)
{
    for (int id : ids)
        if (CLabel* label = Get(id)) label->SetTextColor(color);
}

void Statics::SetTitles(std::initializer_list<int> ids)
{
    for (int id : ids)
        if (CLabel* label = Get(id)) label->SetFontBold(true).SetTextColor(kTitleColor);
}

void Statics::Hide(int id)
{
    if (CLabel* label = Get(id)) label->hide();
}

void SizePage(CBitmapDialog& page)
{
    page.resize(DluRect(0, 0, kPageWidth, kPageHeight).size());
}

void SetNarrowSkin(CxSkinButton& button)
{
    button.SetSkin(QStringLiteral("Image\\Default\\Narrow\\Narrow_Default.bmp"),
                   QStringLiteral("Image\\Default\\Narrow\\Narrow_Click.bmp"),
                   QStringLiteral("Image\\Default\\Narrow\\Narrow_Over.bmp"),
                   QStringLiteral("Image\\Default\\Narrow\\Narrow_disable.bmp"));
}

CxSkinButton* CreateButton(CBitmapDialog& page, int id, int x, int y, int width, int height)
{
    auto* button = new CxSkinButton(&page, id);
    button->setGeometry(DluRect(x, y, width, height));
    page.SetDlgItem(id, button);
    return button;
}

SystemInfo& SharedSystemInfo()
{
    if (board::BoardHolder* app = frame::AppBoardHolder()) return app->m_SystemInfo;
    // Used only when no board holder exists; this one instance then serves every page for the rest
    // of the process.
    static SystemInfo own;
    return own;
}

HardwareIo* DriverClient()
{
    board::BoardHolder* app = frame::AppBoardHolder();
    return app ? app->m_pHardwareIo.get() : nullptr;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string Part(const std::string& text, std::size_t first, std::size_t count)
{
    // substr stops at the end, so Part("abc", 1, 5) gives "bc", and a start at or past the end
    // gives an empty string instead of throwing.
    return first < text.size() ? text.substr(first, count) : std::string();
}

}  // namespace info_page
