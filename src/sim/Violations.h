#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// Protocol violations the machine saw: a transfer started while another was in
// flight, an index/data pair interleaved by another thread, a write to an SPD
// EEPROM, a Super I/O write outside the registers the boards use. Tests assert
// that the list stays empty.
class Violations {
public:
    void Flag(std::string what);
    std::vector<std::string> List() const;
    bool Empty() const;
    void Clear();
    // Told of every violation as it is flagged (the program's log); empty: nobody.
    using Listener = std::function<void(const std::string& what)>;
    void SetListener(Listener listener);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_list;
    Listener m_listener;
};

// Watches one index/data port pair: the thread that selected the index must be
// the one that accesses the data, with no other thread selecting in between.
class IndexDataWatch {
public:
    IndexDataWatch(Violations& violations, std::string name) : m_violations(violations), m_name(std::move(name)) {}
    void OnIndex();
    void OnData();

private:
    Violations& m_violations;
    std::string m_name;
    std::uint32_t m_owner = 0;
};

}  // namespace sim
