/*
 * Shows a single centred, enlarged bold label over a fixed bitmap background. The constructor
 * places the label and keeps a pointer to it, and OnInitDialog then loads the skin and styles the
 * text.
 */
#include "pages/power/LWAdvanceDlg.h"

#include "pages/power/LWPageKit.h"

CLWAdvanceDlg::CLWAdvanceDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    lw_page::SizePage(*this);
    lw_page::Labels labels;
    labels.Create(*this, {{IDC_TEXT, 147, 106, 84, 55, lw_page::Align::Center, "Static"}});
    // Kept so that OnInitDialog and Label() can reach the label after the local Labels object is
    // gone.
    m_label = labels.Get(IDC_TEXT);
    m_timer.setInterval(kIdleTimerMs);
}

bool CLWAdvanceDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    LoadSkin();
    m_label->SetFontSize(20).SetFontBold(true);
    m_timer.start();
    return true;
}

void CLWAdvanceDlg::LoadSkin() { LoadBackground(nullptr, QStringLiteral("Image\\Default\\Image3.bmp")); }
