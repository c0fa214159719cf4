#pragma once

#include <QString>

#include "platform/registry/Registry.h"

// Shows the wait cursor while a worker applies or loads settings, and counts
// such workers process-wide so a page can keep the wait cursor up while any
// of them runs.
class CPersistentWaitCursor {
public:
    CPersistentWaitCursor();
    virtual ~CPersistentWaitCursor();
    CPersistentWaitCursor(const CPersistentWaitCursor&) = delete;
    CPersistentWaitCursor& operator=(const CPersistentWaitCursor&) = delete;

    static bool IsWaiting();
};

using HKEY = platform::registry::Root;
inline constexpr HKEY HKEY_LOCAL_MACHINE = platform::registry::Root::LocalMachine;

// One text value of the registry, or the default text when the key or the
// value cannot be read (a value longer than 5001 bytes is not read).
QString ReadRegistryString(QString subKey, QString valueName, QString defaultText, HKEY root);
