#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/driver/AccessList.h"

// The access list with its rows' insides bounded. Behind an index/data pair
// the gate follows what the client selected (the Super I/O's configuration
// key, index and logical device; the F71889 monitor's index) and serves a
// data access only for a register the boards read, or write, there. On an
// SMBus host a transfer starts only to a slave address the boards use, in
// their direction, as the host holds it when the start is written. An MSR
// or the GPIO level byte is written only when the write changes no bit but
// those the boards change in it. A refused access reaches nothing, and what
// the gate follows moves only with a write that reached the chips.
namespace platform::driver {

// Where the gate reads what a register holds now: the server's own chips,
// read without side effects on what the client sees.
class PresentValues {
public:
    virtual ~PresentValues() = default;
    virtual bool ReadPort(std::uint16_t port, std::uint8_t& value) = 0;
    virtual bool ReadMsr(std::uint32_t index, std::uint64_t& value) = 0;
};

class AccessGate {
public:
    explicit AccessGate(AccessList list) : m_list(std::move(list)) {}
    const AccessList& List() const { return m_list; }

    enum class Verdict { Served, OutsideRows, OutsideInsides };
    // Whether the access may reach the chips; for an access refused by a
    // row's insides, why says what it would have reached.
    Verdict Check(const Access& access, PresentValues& present, std::string& why) const;
    // A write that reached the chips: follows the key, index or device it selected.
    void Served(const Access& access);

private:
    // What the Super I/O's configuration pair has selected; nullopt where
    // it is not known (the gate saw no write that set it).
    struct ConfigState {
        bool configMode = false;
        int keys = 0;
        std::optional<std::uint8_t> index;
        std::optional<std::uint8_t> device;
    };
    const RowInside* InsideAt(const Access& access) const;
    std::string CheckConfig(const Access& access) const;
    std::string CheckMonitor(const RowInside& inside, const Access& access) const;
    static std::string CheckSmbusStart(const RowInside& inside, const Access& access, PresentValues& present);
    static std::string CheckBits(const RowInside& inside, const Access& access, PresentValues& present);

    AccessList m_list;
    ConfigState m_config;
    std::map<std::uint64_t, std::optional<std::uint8_t>> m_monitorIndex;  // by monitor base
};

}  // namespace platform::driver
