/*
 * Builds the PCI page: a group box of three fixed graphics-interface values drawn as disabled
 * sunken fields, above a four-column list of PCI functions. OnInitDialog loads the background and
 * fills the fixed texts. It then walks buses 0 to kLastBus through the driver client, adding one
 * row per function whose name is not "NULL".
 */
#include "pages/info/PciDlg.h"

#include <QHeaderView>

#include <memory>

#include "board/BoardText.h"
#include "board/PciDeviceInfo.h"
#include "hw/HardwareIo.h"

namespace {

enum : int {
    IDC_VERSION = 1101,
    IDC_LINK_WIDTH = 1102,
    IDC_MAX_SUPPORTED = 1103,
    IDC_DEVICE_LIST = 1153,
    IDC_GRAPHIC_GROUP = 1202,
};

}  // namespace

CPCIDlg::CPCIDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    m_pGroup = new CXPGroupBox(this, IDC_GRAPHIC_GROUP);
    m_pGroup->SetCaption(QStringLiteral("Graphic Interface"));
    m_pGroup->setGeometry(DluRect(4, 4, 329, 38));
    SetDlgItem(IDC_GRAPHIC_GROUP, m_pGroup);

    m_statics.Create(*this, {
        {1203, 12, 21, 30, 10, "Version"},
        {IDC_VERSION, 44, 19, 62, 13, ""},
        {1204, 114, 21, 42, 10, "Link Width"},
        {IDC_LINK_WIDTH, 158, 19, 36, 13, ""},
        {1205, 204, 21, 60, 10, "Max. Supported"},
        {IDC_MAX_SUPPORTED, 266, 19, 36, 13, ""},
    });
    // The three values stand in disabled edit fields.
    for (int id : {IDC_VERSION, IDC_LINK_WIDTH, IDC_MAX_SUPPORTED}) {
        // Get cannot miss here, because these ids were created by the table just above.
        CLabel* field = m_statics.Get(id);
        field->setAlignment(Qt::AlignCenter);
        field->setFrameShape(QFrame::Panel);
        field->setFrameShadow(QFrame::Sunken);
        field->setEnabled(false);
    }

    m_pList = new QTreeWidget(this);
    m_pList->setGeometry(DluRect(4, 48, 329, 179));
    m_pList->setRootIsDecorated(false);
    m_pList->setItemsExpandable(false);
    m_pList->setUniformRowHeights(true);
    // The last column keeps its set width instead of stretching to fill the list.
    m_pList->header()->setStretchLastSection(false);
    SetDlgItem(IDC_DEVICE_LIST, m_pList);
    info_page::SizePage(*this);
}

CPCIDlg::~CPCIDlg() = default;

bool CPCIDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    LoadSkins();
    FillGraphicInterface();
    FillDeviceList();
    return true;
}

void CPCIDlg::LoadSkins()
{
    LoadBackground(nullptr, QStringLiteral("Image\\Default\\Image1.bmp"));
}

void CPCIDlg::FillGraphicInterface()
{
    m_statics.SetText(IDC_VERSION, "PCI Express");
    m_statics.SetText(IDC_LINK_WIDTH, "X 16");
    m_statics.SetText(IDC_MAX_SUPPORTED, "X 16");
}

void CPCIDlg::FillDeviceList()
{
    HardwareIo* io = info_page::DriverClient();

    m_pList->setColumnCount(4);
    m_pList->setHeaderLabels({QStringLiteral("PCI Device"), QStringLiteral("Bus#"), QStringLiteral("Dev#"),
                              QStringLiteral("Func#")});
    m_pList->setColumnWidth(0, 280);
    for (int column = 1; column <= 3; ++column) {
        m_pList->setColumnWidth(column, 80);
        m_pList->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Headers and widths are set first, so a window without a driver client still shows an empty,
    // labelled list.
    if (!io) return;

    auto pci = std::make_unique<PciDeviceInfo>(io);

    // Every address is asked: with kLastBus 9 that is 10 x 32 x 8 = 2560 name lookups, all on the
    // thread running OnInitDialog.
    for (unsigned bus = 0; bus <= kLastBus; ++bus)
        for (unsigned device = 0; device < 32; ++device)
            for (unsigned function = 0; function < 8; ++function) {
                const std::string name = pci->GetDeviceName(bus, device, function);
                // Addresses named "NULL" get no row; every other name adds one.
                if (name == "NULL") continue;
                // Created with the list as parent, each row is appended in bus, device, function
                // order and owned by the list.
                auto* row = new QTreeWidgetItem(m_pList);
                row->setText(0, QString::fromStdString(name));
                // Numbers show as at least two upper-case hex digits: bus 9 as "09", device 31 as
                // "1F".
                row->setText(1, QString::fromStdString(board::Format("%0.2X", bus)));
                row->setText(2, QString::fromStdString(board::Format("%0.2X", device)));
                row->setText(3, QString::fromStdString(board::Format("%0.2X", function)));
                for (int column = 1; column <= 3; ++column) row->setTextAlignment(column, Qt::AlignCenter);
            }
}
