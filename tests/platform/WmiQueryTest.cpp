/*
 * Tests the WMI query layer against a connection held in memory instead of a live namespace.
 * FixedServices hands out a copy of the instances stored for a class, and QueryProperty is driven
 * through it to show which instance a filter picks, what lands in the result and when the call
 * answers false. ValueText is checked on each value kind. ScopedWmiProvider is checked to install
 * a provider for its scope and put the earlier one back.
 */
#include <gtest/gtest.h>

#include "platform/wmi/Wmi.h"

using namespace platform::wmi;

namespace {

// A connection serving a fixed set of classes.
class FixedServices final : public WmiServices {
public:
    // Keyed with NoCaseLess, so the lower-case class name the filter test passes still finds the
    // entry stored as "Win32_NetworkAdapter".
    std::map<std::string, std::vector<WmiObject>, NoCaseLess> classes;
    // A class never added answers false, which QueryProperty must turn into its own false. An
    // added class answers true even when its list is empty.
    bool EnumerateInstances(const std::string& className, std::vector<WmiObject>& instances) override
    {
        auto it = classes.find(className);
        if (it == classes.end()) return false;
        instances = it->second;
        return true;
    }
};

// One instance holding only a "Name" string, the property every filter case reads.
WmiObject Named(const std::string& name)
{
    WmiObject object;
    object.Set("Name", WmiValue::String(name));
    return object;
}

}  // namespace

TEST(WmiValueText, FormatsEachValueKind)
{
    struct Case {
        WmiValue value;
        const char* text;
    } cases[] = {
        {WmiValue::String("QB5136"), "QB5136"},
        {WmiValue::String(""), ""},
        {WmiValue::Int32(268435456), "256 MBytes"},
        {WmiValue::Int32(1048575), "0 MBytes"},
        // 2 GB and more arrive with the sign bit set: read as unsigned.
        {WmiValue::Int32(static_cast<std::int32_t>(0x80000000u)), "2048 MBytes"},
        {WmiValue::Int32(static_cast<std::int32_t>(0xC0000000u)), "3072 MBytes"},
        {WmiValue::Int32(-1), "4095 MBytes"},
        {WmiValue{}, "Unknown!"},
        {WmiValue::Other(), "Unknown!"},
    };
    // Int32 values are bytes shown in MBytes, divided by 1048576 and cut down: 268435456 gives 256
    // and 1048575 gives 0. A negative value is taken as unsigned, so -1 is 4294967295 and gives
    // 4095. A value with no kind and an Other value both print "Unknown!".
    for (const Case& c : cases) EXPECT_EQ(ValueText(c.value), c.text);
}

TEST(WmiQuery, FilterPicksFirstMatchOrLeavesLastInstance)
{
    FixedServices services;
    // The order matters: the first instance whose Name begins with the filter wins, and with no
    // match the result is the last instance's Name. A filter longer than every name, such as the
    // "and more" case, matches nothing.
    services.classes["Win32_NetworkAdapter"] = {Named("WAN Miniport (IP)"), Named("Intel(R) 82578DC Gigabit"),
                                                Named("Realtek PCIe GBE Family Controller"),
                                                Named("Intel(R) second port"), Named("RAS Async Adapter")};
    struct Case {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"", "WAN Miniport (IP)"},
        {"Intel", "Intel(R) 82578DC Gigabit"},
        {"Realtek", "Realtek PCIe GBE Family Controller"},
        {"Atheros", "RAS Async Adapter"},  // none begins with it: the last instance
        {"intel", "RAS Async Adapter"},    // values compare with case
        {"Realtek PCIe GBE Family Controller and more", "RAS Async Adapter"},
    };
    for (const Case& c : cases) {
        std::string result = "before";
        // The property is passed as "name" while the object stores "Name", so the property lookup
        // also ignores case. Presetting result to "before" shows that each call overwrites it.
        EXPECT_TRUE(QueryProperty(&services, "win32_networkadapter", "name", c.filter, result));
        EXPECT_EQ(result, c.expected) << "filter " << c.filter;
    }
}

TEST(WmiQuery, NothingToVisitLeavesResultAndSaysSo)
{
    FixedServices services;
    services.classes["Win32_SoundDevice"] = {};
    std::string result = "before";
    // An empty class, an unknown class and a null connection all answer false and leave result as
    // it was.
    EXPECT_FALSE(QueryProperty(&services, "Win32_SoundDevice", "Name", "", result));
    EXPECT_FALSE(QueryProperty(&services, "Win32_NoSuchClass", "Name", "", result));
    EXPECT_FALSE(QueryProperty(nullptr, "Win32_SoundDevice", "Name", "", result));
    EXPECT_EQ(result, "before");
}

TEST(WmiQuery, MissingPropertyIsUnknownAndStillFiltered)
{
    FixedServices services;
    WmiObject noName;
    noName.Set("Version", WmiValue::String("1.0"));
    services.classes["Win32_BaseBoard"] = {noName, Named("Unknown board")};
    std::string result;
    // An instance without the property reads as "Unknown!" and takes part in the filter like any
    // other value.
    EXPECT_TRUE(QueryProperty(&services, "Win32_BaseBoard", "Name", "", result));
    EXPECT_EQ(result, "Unknown!");
    // "Unknown!" does not begin with "Unknown " because its eighth character is '!', not a space,
    // so the second instance is picked.
    EXPECT_TRUE(QueryProperty(&services, "Win32_BaseBoard", "Name", "Unknown ", result));
    EXPECT_EQ(result, "Unknown board");
}

TEST(WmiProviderInstall, ScopedProviderServesAndRestores)
{
    struct NoNamespace final : WmiProvider {
        std::unique_ptr<WmiServices> ConnectServer(const std::string&) override { return nullptr; }
    } none;
    // The provider in place before the scope is recorded, so the test can check that the same
    // object comes back afterward.
    WmiProvider* before = &CurrentWmiProvider();
    {
        ScopedWmiProvider scope(none);
        EXPECT_EQ(&CurrentWmiProvider(), &none);
        EXPECT_EQ(CurrentWmiProvider().ConnectServer(kCimv2Namespace), nullptr);
    }
    EXPECT_EQ(&CurrentWmiProvider(), before);
}
