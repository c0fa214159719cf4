#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "boards/amd/AmdBoard.h"

// Board model 5122 (baseboard versions other than "2."). One class serves
// the model's hardware versions, told apart by the baseboard version text:
// "5." (870/SB710, DRAM voltage on the Super I/O's level 2), "3." (870/SB850)
// and every other text (770/SB710 on "1.", else 870/SB850). The item table
// is chosen for the version when the board is built.
class QB5122 final : public amd::AmdBoard {
public:
    enum class Version { Five, Three, Other };
    // The items' version of a baseboard version text: "5." before "3.".
    static Version VersionOf(const std::string& text);

    explicit QB5122(HardwareIo* pHardwareIo);

    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;

    // Versions other than 5: item 5 is the memory clock read from the
    // chipset's registers at physical address 0xFED15110.
    int ReadItem5Value() override;

    bool FillProfileMask() override;
    // Version 5: the button's GPIO (port 0 pin 2) tells; other versions: off.
    bool IsOCWispButtonOff() override;

    Version ItemVersion() const { return m_version; }
    const std::vector<std::uint8_t>& Item5Multipliers() const { return m_vecItem5Mult; }
    const std::vector<std::uint8_t>& Item5Dividers() const { return m_vecItem5Div; }

protected:
    bool ComputedWindow(int item, std::optional<int>& low, std::optional<int>& high) override;

private:
    static std::string BaseboardVersion();

    Version m_version;
    std::vector<std::uint8_t> m_vecItem5Mult;  // parallel to item 5's values (versions other than 5)
    std::vector<std::uint8_t> m_vecItem5Div;
};
