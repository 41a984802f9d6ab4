#pragma once
// The fault seam's system part (fault_injection.h): what ends or holds this process
// and names an open file. One implementation per
// system (posix/fault_system.cpp, win32/fault_system.cpp); the rules, counts and
// recorder around them are the same everywhere (fault_injection.cpp).

#include <string>

#include "platform/fault_injection.h"

namespace platform::faults {

// Hands a change to the recorder set by recordChanges (fault_injection.cpp), for the
// system's record* functions.
void handToRecorder(const Change& change);
// A change of `type`, with the paths the program gave (either may be null).
Change changeOf(Change::Type type, const char* path = nullptr, const char* newPath = nullptr);
// The error number named `name` (EIO, ENOSPC, ...) or given as a number; 0 when the
// name is unknown.
int errorNamed(const std::string& name);

namespace system {

// Ends this process at once, as a crash or a power cut would: no exit handlers, no
// buffers flushed, no file closed in order. POSIX: SIGKILL. Windows: TerminateProcess
// with exit code 137, the status a shell gives a process killed by SIGKILL (Wine passes
// it on as the exit status of its own process).
[[noreturn]] void killNow();
// Creates the file `path` and waits (up to 120 s) until someone removes it.
void holdUntilRemoved(const std::string& path);
// The path of the open file `fd` (a descriptor, or a Windows handle as the file layer
// keeps it), for the trace; "" when it cannot be told.
std::string pathOfOpenFile(int fd);

}  // namespace system
}  // namespace platform::faults
