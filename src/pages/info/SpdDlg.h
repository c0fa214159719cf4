#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/info/InfoPage.h"

// The memory module page (template 135): one record of texts per module found
// on the board's SMBus, one module shown at a time with its timing table.
class CSPDDlg : public TStackedPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 135;

    // The texts of one module.
    struct SPD {
        std::string m_strSlot;
        std::string m_strModuleSize;
        std::string m_strPartNumber;
        std::string m_strSerialNumber;
        std::string m_strManufacturer;
        std::string m_strMaxBandwidth;
        std::string m_strManufacturingDate;
    };

    explicit CSPDDlg(QWidget* parent = nullptr);
    ~CSPDDlg() override;

    void ScanDimms();
    void FillTimingGrid(std::uint8_t address);
    void OnNextDimm();

    // DDR3 texts of the module at an SMBus address.
    std::string GetModuleSize(std::uint8_t address);
    std::string GetPartNumber(std::uint8_t address);
    std::string GetManufacturer(std::uint8_t address);
    std::string GetSerialNumber(std::uint8_t address);
    std::string GetManufactureDate(std::uint8_t address);
    // The DDR3 speed name of SPD bytes 10, 11 and 12 (empty when none fits).
    static std::string SpeedName(std::uint8_t dividend, std::uint8_t divisor, std::uint8_t cycle);
    // The module size of SPD byte 4 and the rank field (bits 5-3 of byte 7).
    static std::string ModuleSizeText(std::uint8_t density, int rankField);
    // The slot name of a module: by address and type, with the boards' exceptions.
    static std::string SlotName(std::uint8_t address, bool ddr3, int boardId);

    const std::vector<SPD>& Dimms() const { return m_vecDimm; }
    const std::vector<std::uint8_t>& DimmAddresses() const { return m_vecDimmAddress; }
    int DimmIndex() const { return m_nDimmIndex; }
    CLabel* Label(int id) const { return m_statics.Get(id); }
    CGridCtrl& Grid() const { return *m_pGrid; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    std::uint8_t ReadSpd(std::uint8_t address, int offset);
    void ShowRecord(const SPD& record);

    info_page::Statics m_statics;
    CGridCtrl* m_pGrid = nullptr;
    CxSkinButton* m_pNextButton = nullptr;
    std::vector<SPD> m_vecDimm;
    std::vector<std::uint8_t> m_vecDimmAddress;
    int m_nDimmIndex = 0;
};
