#pragma once

#include <span>

#include "hw/spd/DDRSPD.h"

// JEDEC DDR2 SPD layout, with the texts the memory page shows for a module.
class DDR2SPD : public DDRSPD {
public:
    explicit DDR2SPD(SMBus* smbus);

    void SelectDimm(int nAddress) override;
    void SelectCas(int nIndex) override;
    void BuildCasList() override;
    int GetFrequency() override;
    float GetRasToCasNs() override { return 0.0f; }
    float GetTimeBaseNs() override;
    float GetRasToCas() override { return 0.0f; }
    float GetRasPrecharge() override { return 0.0f; }
    int GetTras() override;
    int GetTrc() override;
    std::string GetText() override { return {}; }
    float GetTrfc() override { return 0.0f; }
    float GetTfaw() override { return 0.0f; }
    float GetTwr() override { return 0.0f; }
    float GetTwtr() override { return 0.0f; }
    float GetTrrd() override { return 0.0f; }
    float GetTrtp() override { return 0.0f; }
    float GetVoltage() override;
    void BuildTable() override;

    // Texts of the module at an SPD address; they read that module directly and
    // leave the selection alone.
    std::string GetSpeedName(std::uint8_t address);
    std::string GetModuleSize(std::uint8_t address);
    std::string GetManufactureDate(std::uint8_t address);
    std::string GetSerialNumber(std::uint8_t address);
    std::string GetPartNumber(std::uint8_t address);
    std::string GetManufacturer(std::uint8_t address);

    // Entries "0xNN;text;": SplitEntry returns the text before the first ";"
    // and removes it and the ";" from entry (then trimmed); ParseHexByte reads
    // two hex digits after removing every "0x".
    static std::string SplitEntry(std::string& entry);
    static std::uint8_t ParseHexByte(std::string text);
    // The text of the first entry whose code is code; empty when none has it.
    static std::string LookupEntry(std::span<const char* const> entries, std::uint8_t code);
    // The JEP106 name of a manufacturer code in a bank (0 = no continuation code).
    static std::string ManufacturerName(int bank, std::uint8_t code);
    // The 37 characters a part number may hold ("0x41;A;" ... "0x2D;-;").
    static std::span<const char* const> PartNumberCharacters();

private:
    // Cycle time of an SPD cycle-time byte: whole ns in the high nibble and the
    // fraction in the low one.
    static float DecodeCycleTime(std::uint8_t value);
};
