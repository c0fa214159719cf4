/*
 * Adapters the PCH board tests use to reach numbered board items by an index, plus two scans over
 * a recorded request trace. ItemOps holds only a Mainboard reference and turns an item number into
 * the matching per-item call, so a single loop can check every item the same way. AllBefore and
 * CountOf take predicate functions such as IsCmosWrite and walk the trace vector in order.
 */
#include "boards/intel_pch/PchFixture.h"

namespace pch_test {

int ItemOps::MaxIndex(int item)
{
    // Items 0-9 map one to one. Every other number, including negative ones and anything above 10,
    // reaches item 10, and the same default holds in each dispatcher below.
    switch (item) {
    case 0: return b.GetItem0MaxIndex();
    case 1: return b.GetItem1MaxIndex();
    case 2: return b.GetItem2MaxIndex();
    case 3: return b.GetItem3MaxIndex();
    case 4: return b.GetItem4MaxIndex();
    case 5: return b.GetItem5MaxIndex();
    case 6: return b.GetItem6MaxIndex();
    case 7: return b.GetItem7MaxIndex();
    case 8: return b.GetItem8MaxIndex();
    case 9: return b.GetItem9MaxIndex();
    default: return b.GetItem10MaxIndex();
    }
}

std::string ItemOps::OptionText(int item, int n)
{
    switch (item) {
    case 0: return b.GetItem0OptionText(n);
    case 1: return b.GetItem1OptionText(n);
    case 2: return b.GetItem2OptionText(n);
    case 3: return b.GetItem3OptionText(n);
    case 4: return b.GetItem4OptionText(n);
    case 5: return b.GetItem5OptionText(n);
    case 6: return b.GetItem6OptionText(n);
    case 7: return b.GetItem7OptionText(n);
    case 8: return b.GetItem8OptionText(n);
    case 9: return b.GetItem9OptionText(n);
    default: return b.GetItem10OptionText(n);
    }
}

std::string ItemOps::CurrentText(int item)
{
    switch (item) {
    case 0: return b.GetItem0CurrentText();
    case 1: return b.GetItem1CurrentText();
    case 2: return b.GetItem2CurrentText();
    case 3: return b.GetItem3CurrentText();
    case 4: return b.GetItem4CurrentText();
    case 5: return b.GetItem5CurrentText();
    case 6: return b.GetItem6CurrentText();
    case 7: return b.GetItem7CurrentText();
    case 8: return b.GetItem8CurrentText();
    case 9: return b.GetItem9CurrentText();
    default: return b.GetItem10CurrentText();
    }
}

int ItemOps::CurrentIndex(int item)
{
    switch (item) {
    case 0: return b.GetItem0CurrentIndex();
    case 1: return b.GetItem1CurrentIndex();
    case 2: return b.GetItem2CurrentIndex();
    case 3: return b.GetItem3CurrentIndex();
    case 4: return b.GetItem4CurrentIndex();
    case 5: return b.GetItem5CurrentIndex();
    case 6: return b.GetItem6CurrentIndex();
    case 7: return b.GetItem7CurrentIndex();
    case 8: return b.GetItem8CurrentIndex();
    case 9: return b.GetItem9CurrentIndex();
    default: return b.GetItem10CurrentIndex();
    }
}

void ItemOps::Set(int item, int n)
{
    switch (item) {
    case 0: b.SetItem0(n); break;
    case 1: b.SetItem1(n); break;
    case 2: b.SetItem2(n); break;
    case 3: b.SetItem3(n); break;
    case 4: b.SetItem4(n); break;
    case 5: b.SetItem5(n); break;
    case 6: b.SetItem6(n); break;
    case 7: b.SetItem7(n); break;
    case 8: b.SetItem8(n); break;
    case 9: b.SetItem9(n); break;
    default: b.SetItem10(n); break;
    }
}

int ItemOps::Read(int item)
{
    switch (item) {
    case 0: return b.ReadItem0Value();
    case 1: return b.ReadItem1Value();
    case 2: return b.ReadItem2Value();
    case 3: return b.ReadItem3Value();
    case 4: return b.ReadItem4Value();
    case 5: return b.ReadItem5Value();
    case 6: return b.ReadItem6Value();
    case 7: return b.ReadItem7Value();
    case 8: return b.ReadItem8Value();
    case 9: return b.ReadItem9Value();
    default: return b.ReadItem10Value();
    }
}

int ItemOps::DefaultIndex(int item)
{
    // Only items 0-6 have their own default-index call. The rest go by label 10 + item, so item 7
    // asks for label 17 and item 10 for label 20, and a negative item also lands here, e.g. -1
    // asks for label 9.
    switch (item) {
    case 0: return b.GetItem0DefaultIndex();
    case 1: return b.GetItem1DefaultIndex();
    case 2: return b.GetItem2DefaultIndex();
    case 3: return b.GetItem3DefaultIndex();
    case 4: return b.GetItem4DefaultIndex();
    case 5: return b.GetItem5DefaultIndex();
    case 6: return b.GetItem6DefaultIndex();
    default: return b.GetDefaultIndexByLabel(10 + item);
    }
}

bool AllBefore(const std::vector<sim::Request>& requests, bool (*first)(const sim::Request&),
               bool (*then)(const sim::Request&))
{
    // lastFirst starts at 0, so with no match for first the result is true unless then matches
    // request 0. An empty vector gives 0 < 0, which is false.
    std::size_t lastFirst = 0;
    // firstThen stays at size() when nothing matches then, which makes the result true for any
    // nonempty trace whose last first-match is not past the end.
    std::size_t firstThen = requests.size();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (first(requests[i])) lastFirst = i;
        // Only the first match of then is kept, while first overwrites on every match and so ends
        // at the last one.
        if (then(requests[i]) && firstThen == requests.size()) firstThen = i;
    }
    // For [CMOS, CMOS, SMBus] with IsCmosWrite then IsSmbusWrite, lastFirst is 1 and firstThen is
    // 2, so true. A single request matched by both predicates makes the indices equal and gives
    // false.
    return lastFirst < firstThen;
}

std::size_t CountOf(const std::vector<sim::Request>& requests, bool (*pick)(const sim::Request&))
{
    std::size_t count = 0;
    for (const sim::Request& r : requests)
        if (pick(r)) ++count;
    return count;
}

}  // namespace pch_test
