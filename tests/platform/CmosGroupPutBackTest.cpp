// A group of CMOS writes on hardware that can fail any single write (the
// real-Linux path: the nvram device, the ports): one cut part-way is put back
// before it is answered, and only one that cannot be put back is answered as
// possibly half written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/RequestServer.h"

using namespace platform::driver;

namespace {

// Both CMOS banks behind their index/data pairs, nothing else. A write fails
// where failAt says so (by its number among every port write made, from 1);
// a byte's read fails where failRead names its index.
class FailingCmos final : public HardwarePrimitives {
public:
    std::array<std::uint8_t, 256> bytes{};
    std::function<bool(int)> failAt = [](int) { return false; };
    std::optional<std::uint8_t> failRead;
    int writesTried = 0;
    std::vector<std::string> made;  // "0x71<-0x12", the writes that took

    std::uint32_t ClientCount() override { return 1; }
    bool Admits(const Access&) override { return true; }
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        const std::uint8_t index = port == 0x71 ? m_lower : m_upper;
        if ((port != 0x71 && port != 0x73) || index == failRead) return false;
        value = bytes[index];
        return true;
    }
    bool WritePort(std::uint16_t port, std::uint8_t value) override
    {
        if (failAt(++writesTried)) return false;
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X<-0x%02X", port, value);
        made.emplace_back(text);
        switch (port) {
        case 0x70: m_lower = value & 0x7F; return true;
        case 0x71: bytes[m_lower] = value; return true;
        case 0x72: m_upper = value; return true;
        case 0x73: bytes[m_upper] = value; return true;
        default: return true;
        }
    }
    bool ReadPci(std::uint32_t, std::uint32_t, std::uint8_t*, std::uint32_t) override { return false; }
    bool WritePci(std::uint32_t, std::uint32_t, const std::uint8_t*, std::uint32_t) override { return false; }
    bool ReadMemory(std::uint64_t, std::uint8_t*, std::uint32_t, std::uint32_t) override { return false; }
    bool WriteMemory(std::uint64_t, const std::uint8_t*, std::uint32_t, std::uint32_t) override { return false; }
    bool ReadMsr(std::uint32_t, std::uint64_t&) override { return false; }
    bool WriteMsr(std::uint32_t, std::uint64_t) override { return false; }

private:
    std::uint8_t m_lower = 0;
    std::uint8_t m_upper = 0;
};

std::vector<std::uint8_t> Wire(const std::vector<PortWrite>& writes)
{
    std::vector<std::uint8_t> bytes;
    for (const PortWrite& write : writes)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(write.port), static_cast<std::uint8_t>(write.port >> 8),
                                   0, 0, write.value});
    return bytes;
}

TEST(CmosGroupPutBack, AGroupCutPartWayIsPutBackOrAnsweredAsHalfWritten)
{
    // An upper byte, a lower byte written twice, and the checksum over them:
    // 0x90 := 0x66, 0x40 := 0x55 then 0x56, 0x3E := 0x12, 0x3F := 0x34 (the
    // lower index written with the NMI bit, which selects the same byte).
    const std::vector<PortWrite> group = {{0x72, 0x90}, {0x73, 0x66}, {0x70, 0x40}, {0x71, 0x55},
                                          {0x70, 0xC0}, {0x71, 0x56}, {0x70, 0x3E}, {0x71, 0x12},
                                          {0x70, 0x3F}, {0x71, 0x34}};
    // The group's writes are numbered after the four that select its four
    // bytes to read them first (the upper byte, the lower byte, both checksum
    // bytes).
    constexpr int kReads = 4;
    struct Case {
        const char* name;
        std::function<bool(int)> failAt;
        std::optional<std::uint8_t> failRead;
        std::uint32_t error;
        std::array<std::uint8_t, 4> after;  // 0x90, 0x40, 0x3E, 0x3F
    };
    const std::array<std::uint8_t, 4> before = {0xA0, 0xB0, 0xC0, 0xD0};
    const std::array<std::uint8_t, 4> landed = {0x66, 0x56, 0x12, 0x34};
    const Case cases[] = {
        {"every write takes", [](int) { return false; }, std::nullopt, kErrorSuccess, landed},
        {"the checksum's first write fails: both bytes put back", [](int n) { return n == kReads + 8; },
         std::nullopt, kErrorGenFailure, before},
        {"the second write of the lower byte fails: it is put back as it was before the group",
         [](int n) { return n == kReads + 6; }, std::nullopt, kErrorGenFailure, before},
        {"the very first write fails: nothing to put back", [](int n) { return n == kReads + 1; }, std::nullopt,
         kErrorGenFailure, before},
        {"every write from the checksum's on fails: the bytes made stay", [](int n) { return n >= kReads + 8; },
         std::nullopt, kErrorPartialCopy, {0x66, 0x56, 0xC0, 0xD0}},
        {"a byte cannot be read first: the group is not started", [](int) { return false; }, 0x3F,
         kErrorGenFailure, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingCmos chips;
        chips.bytes[0x90] = before[0];
        chips.bytes[0x40] = before[1];
        chips.bytes[0x3E] = before[2];
        chips.bytes[0x3F] = before[3];
        chips.failAt = c.failAt;
        chips.failRead = c.failRead;
        const std::vector<std::uint8_t> input = Wire(group);
        std::uint32_t returned = 77;
        std::uint32_t error = 77;
        EXPECT_EQ(ServeRequest(chips, IOCTL_WRITE_IO_PORT_BYTES, input.data(), static_cast<std::uint32_t>(input.size()),
                               nullptr, 0, returned, error),
                  c.error == kErrorSuccess);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ((std::array<std::uint8_t, 4>{chips.bytes[0x90], chips.bytes[0x40], chips.bytes[0x3E],
                                               chips.bytes[0x3F]}),
                  c.after);
        if (c.failRead) {
            EXPECT_EQ(std::count_if(chips.made.begin(), chips.made.end(),
                                    [](const std::string& w) { return w.starts_with("0x71") || w.starts_with("0x73"); }),
                      0)
                << "a data write was made";
        }
    }
}

// A group whose byte cannot be told (a data write before its pair's index),
// or with a port of no CMOS pair, is not started: nothing of it is made.
TEST(CmosGroupPutBack, AGroupWhoseBytesCannotBeToldIsNotStarted)
{
    const std::vector<std::vector<PortWrite>> groups = {
        {{0x71, 0x11}, {0x70, 0x3E}, {0x71, 0x12}},
        {{0x72, 0x90}, {0x73, 0x66}, {0x71, 0x12}},
        {{0x70, 0x40}, {0x71, 0x55}, {0x4E, 0x87}},
    };
    for (const std::vector<PortWrite>& group : groups) {
        SCOPED_TRACE(group.size());
        FailingCmos chips;
        EXPECT_EQ(chips.WritePorts(group), GroupWrite::NoneLanded);
        EXPECT_EQ(chips.made, std::vector<std::string>{});
    }
}

}  // namespace
