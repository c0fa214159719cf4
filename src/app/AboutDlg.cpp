/*
 * Builds and runs the skinned about box. The constructor lays out the text labels from a table and
 * the close button, registering each under its id so Item can find it. OnInitDialog then loads the
 * shaped skin and styles the link and button it kept pointers to, so the constructor must have run
 * first. DoModal creates the window and runs its own loop; the close button, Enter, Return and
 * Escape all end it with accept.
 */
#include "app/AboutDlg.h"

#include <QKeyEvent>

#include "app/PageIds.h"
#include "frame/SkinButton.h"
#include "frame/Statics.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int IDC_ABOUT_PRODUCT = 1268;
constexpr int IDC_ABOUT_RULE = 1269;
constexpr int IDC_ABOUT_VERSION = 1270;
constexpr int IDC_ABOUT_LINE1 = 1271;
constexpr int IDC_ABOUT_LINE2 = 1272;
constexpr int IDC_ABOUT_LINK = 1166;
constexpr int IDC_ABOUT_CLOSE = 1120;

}  // namespace

QString CAboutDlg::VersionLine()
{
    return QStringLiteral("Version %1 for Linux").arg(QString::fromLatin1(platform::registry::InstalledVersion()));
}

CAboutDlg::CAboutDlg(QWidget* parent) : CBitmapDialog(IDD_ABOUTBOX, parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setFixedSize(Dlu(266), Dlu(153));
    SetTemplateFont(8);
    setWindowTitle(QStringLiteral("About Tunewright"));

    struct Text {
        int id;
        const char* text;
        QRect rect;
        Qt::Alignment align;
    };
    // A null text marks the version row, which is filled from VersionLine when the label is made;
    // every rect is in dialog units.
    const Text texts[] = {
        {IDC_ABOUT_PRODUCT, "Tunewright", DluRect(112, 50, 84, 9), Qt::AlignLeft},
        {IDC_ABOUT_RULE, "---------------------------------------------------------------", DluRect(54, 65, 148, 9),
         Qt::AlignLeft},
        {IDC_ABOUT_VERSION, nullptr, DluRect(30, 74, 193, 9), Qt::AlignHCenter},
        {IDC_ABOUT_LINE1, "Tuning and monitoring for Karvo mainboards.", DluRect(30, 85, 193, 9), Qt::AlignHCenter},
        {IDC_ABOUT_LINE2, "Copyright (C) Karvo. All rights reserved.", DluRect(30, 94, 193, 9), Qt::AlignHCenter},
        {IDC_ABOUT_LINK, "https://www.karvo.com", DluRect(30, 105, 193, 9), Qt::AlignHCenter},
    };
    for (const Text& text : texts) {
        auto* label = new CLabel(this, text.id);
        label->setText(text.text ? QString::fromLatin1(text.text) : VersionLine());
        label->setGeometry(text.rect);
        label->setAlignment(text.align | Qt::AlignVCenter);
        label->SetTextColor(RGB(220, 240, 250));
        SetDlgItem(text.id, label);
    }
    // The link label is taken back by its id, which works only because the loop above registered
    // it with SetDlgItem.
    m_link = Item<CLabel>(IDC_ABOUT_LINK);
    m_close = new CxSkinButton(this, IDC_ABOUT_CLOSE);
    m_close->setGeometry(DluRect(236, 8, 16, 14));
    SetDlgItem(IDC_ABOUT_CLOSE, m_close);
    ConnectCommand(m_close, IDC_ABOUT_CLOSE);
}

int CAboutDlg::DoModal()
{
    // Open over the main window until its loop has returned.
    const platform::ui::OpenWindowScope open;
    Create(nullptr);
    return exec();
}

bool CAboutDlg::OnInitDialog()
{
    LoadShapedSkin(QStringLiteral("Image\\Default\\Control_About.bmp"));

    m_link->SetTransparent(true);
    m_link->SetLink(true, false);
    m_link->SetTextColor(RGB(0, 128, 255));
    m_link->SetFontUnderline(true);
    m_link->SetLinkCursor(true);

    m_close->SetSkin(QStringLiteral("Image\\Default\\BN_ABout_Exit\\Exit_Default.bmp"),
                     QStringLiteral("Image\\Default\\BN_ABout_Exit\\Exit_Down.bmp"),
                     QStringLiteral("Image\\Default\\BN_ABout_Exit\\Exit_Over.bmp"),
                     QStringLiteral("Image\\Default\\BN_ABout_Exit\\Exit_Disable.bmp"));
    return true;
}

bool CAboutDlg::OnCommand(int id)
{
    if (id == IDC_ABOUT_CLOSE) {
        accept();
        return true;
    }
    // The link id counts as handled with nothing else done here; any other id is left unhandled.
    return id == IDC_ABOUT_LINK;
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape end the about box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // Escape also accepts rather than rejects, so every way out gives DoModal the same result.
        accept();
        return;
    }
    CBitmapDialog::keyPressEvent(event);
}
