#pragma once

#include <QTreeWidget>

#include "pages/info/InfoPage.h"

// The PCI device list page (template 137): every function found on buses 0
// to 9, under a box of fixed graphics-interface texts. The page factory can
// build it; no menu entry shows it.
class CPCIDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 137;
    static constexpr unsigned kLastBus = 9;

    explicit CPCIDlg(QWidget* parent = nullptr);
    ~CPCIDlg() override;

    void LoadSkins();
    void FillGraphicInterface();
    void FillDeviceList();

    QTreeWidget& List() const { return *m_pList; }
    CLabel* Label(int id) const { return m_statics.Get(id); }

protected:
    bool OnInitDialog() override;

private:
    info_page::Statics m_statics;
    CXPGroupBox* m_pGroup = nullptr;
    QTreeWidget* m_pList = nullptr;
};
