/*
 * Checks how registry values are looked up through a source: a TableSource or PropertySource is
 * put in place by a ScopedSource, and QueryValue then answers from it. Keys and value names match
 * regardless of case, and string values come back with their terminating zero byte. LinuxSource,
 * used without a ScopedSource, is checked to know the program's own version and no unmapped key.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/registry/Registry.h"

using namespace platform::registry;

namespace {

constexpr const char* kKey = "SOFTWARE\\Karvo\\Tunewright";

// The buffer holds 6000 bytes, but QueryValue is allowed to fill only capacity of them (5001 by
// default); text is replaced only on kSuccess, so after a failure it keeps its earlier contents.
long Query(const std::string& key, const std::string& name, std::string& text, std::uint32_t capacity = 5001)
{
    std::array<char, 6000> buffer{};
    std::uint32_t size = 0;
    const long result = QueryValue(Root::LocalMachine, key, name, buffer.data(), size, capacity);
    if (result == kSuccess) text.assign(buffer.data(), size);
    return result;
}

}  // namespace

TEST(Registry, InstalledTableAnswersKeysAndValuesCaseInsensitively)
{
    TableSource table;
    table.SetString(Root::LocalMachine, kKey, "AppVersion", "1.2.3");
    table.AddKey(Root::LocalMachine, "SOFTWARE\\Empty");
    ScopedSource scope(table);

    std::string text;
    EXPECT_EQ(Query("software\\KARVO\\tunewright", "appversion", text), kSuccess);
    // The six bytes are "1.2.3" and the zero that ends the string.
    EXPECT_EQ(text, std::string("1.2.3\0", 6));
    EXPECT_EQ(Query("SOFTWARE\\Empty", "AppVersion", text), kFileNotFound);   // key without the value
    EXPECT_EQ(Query("SOFTWARE\\Missing", "AppVersion", text), kFileNotFound); // no key
    std::uint32_t size = 0;
    EXPECT_EQ(QueryValue(Root::CurrentUser, kKey, "AppVersion", nullptr, size, 0), kFileNotFound);  // other root
}

TEST(Registry, ValueLargerThanTheBufferIsNotRead)
{
    TableSource table;
    table.SetString(Root::LocalMachine, kKey, "Long", std::string(5001, 'x'));  // 5002 bytes with the zero
    table.SetString(Root::LocalMachine, kKey, "Fits", std::string(5000, 'y'));
    ScopedSource scope(table);
    std::string text;
    // 5001 'x' plus the zero makes 5002 bytes, one more than the 5001 allowed, so kMoreData comes
    // back and text is left unchanged.
    EXPECT_EQ(Query(kKey, "Long", text), kMoreData);
    EXPECT_EQ(Query(kKey, "Fits", text), kSuccess);
    // 5000 'y' plus the zero is exactly 5001 bytes, which just fits.
    EXPECT_EQ(text.size(), 5001u);
}

TEST(Registry, LinuxMappingKnowsTheProgramsOwnVersionAndNothingUnmapped)
{
    const LinuxSource source;
    // The version comes back with a zero appended, in the same shape as the table's strings.
    EXPECT_EQ(source.Value(Root::LocalMachine, kKey, "AppVersion"), std::string(InstalledVersion()) + '\0');
    EXPECT_FALSE(source.KeyExists(Root::LocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\HDAUDIO\\x"));
    EXPECT_FALSE(source.KeyExists(Root::LocalMachine,
                                  "SYSTEM\\ControlSet001\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\9999"));
}

TEST(Registry, MachinePropertiesServeAsTheSimulatedRegistry)
{
    // A "Registry.HKLM\\" property whose name is a key path plus a value name gives that value
    // under LocalMachine; the Win32_BaseBoard entry is not a registry path.
    std::map<std::string, std::string> properties = {
        {"Win32_BaseBoard.Product", "QB5136"},
        {"Registry.HKLM\\SOFTWARE\\Karvo\\Tunewright\\AppVersion", "2.0.1"},
    };
    PropertySource source(properties);
    ScopedSource scope(source);
    std::string text;
    EXPECT_EQ(Query("software\\karvo\\tunewright", "APPVERSION", text), kSuccess);
    EXPECT_EQ(text, std::string("2.0.1\0", 6));
    EXPECT_EQ(Query("SOFTWARE\\Karvo\\Tunewright", "Other", text), kFileNotFound);
    // The property holds Tunewright's value, so its parent key answers no value of that name.
    EXPECT_EQ(Query("SOFTWARE\\Karvo", "AppVersion", text), kFileNotFound);  // a parent key holds no value
    EXPECT_TRUE(source.KeyExists(Root::LocalMachine, "SOFTWARE\\Karvo\\Tunewright"));
    EXPECT_FALSE(source.KeyExists(Root::CurrentUser, "SOFTWARE\\Karvo\\Tunewright"));
}
