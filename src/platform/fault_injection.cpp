// Test seam: see fault_injection.h. Nothing here runs unless MORAPACK_FAULT is set.
// The rules, the counts and the recorder are the same on every system; what ends,
// holds or names a file of this process is the system's (fault_system.h).

#include "platform/fault_injection.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_system.h"

namespace platform::faults {
namespace {

// Must equal the number of enumerators in Kind, and the names below must stand in their order: the
// position in this table is cast to Kind when a rule is parsed, and int(kind) indexes both the
// names and the counts.
constexpr int kKinds = 7;
const char* const kKindNames[kKinds] = {"open", "read", "write", "fsync", "rename", "unlink", "copy"};

enum class Action { Kill, Fail, Short, Pause };

struct Rule {
    Action action;
    Kind kind;
    unsigned long number;
    int error = 0;       // Fail
    std::string path;    // Pause
};

// An enabled plan with no rules is a valid state: it injects nothing but still counts, so
// "enabled" can't be replaced by a test for an empty rule list.
struct Plan {
    bool enabled = false;
    bool count = false;
    bool trace = false;
    std::vector<Rule> rules;
    unsigned long done[kKinds] = {};
};

[[noreturn]] void malformed(const char* rules, const char* why) {
    std::fprintf(stderr, "MORAPACK_FAULT=%s: %s\n", rules, why);
    std::fflush(stderr);
    std::abort();
}

bool kindNamed(const std::string& name, Kind& kind) {
    for (int k = 0; k < kKinds; ++k) {
        if (name == kKindNames[k]) {
            kind = Kind(k);
            return true;
        }
    }
    return false;
}

// Empty parts are kept, so "kill::3" gives "kill", "" and "3" and the missing kind is rejected
// instead of the number sliding into its place. Empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

Plan& plan();

// Prints the counts of the plan in force at exit, so after configure() earlier counts are gone. A
// process ended by a kill rule never gets here.
void printCounts() {
    const Plan& p = plan();
    std::fprintf(stderr, "MORAPACK_FAULT count");
    for (int k = 0; k < kKinds; ++k) std::fprintf(stderr, " %s=%lu", kKindNames[k], p.done[k]);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// Items are cut at commas before anything else, so a pause path can't contain one: in
// "pause:open:1:/a,b" the "b" becomes an item of its own and aborts as malformed.
Plan parse(const char* rules) {
    Plan p;
    p.enabled = true;
    for (const std::string& item : split(rules, ',')) {
        // Empty rules text arrives here as one empty item; skipping it leaves the enabled,
        // rule-free plan that only counts.
        if (item.empty()) continue;
        if (item == "count") {
            p.count = true;
            continue;
        }
        if (item == "trace") {
            p.trace = true;
            continue;
        }
        // The pause path may itself hold ":"; it is everything after the third one.
        std::vector<std::string> fields = split(item, ':');
        if (fields.size() > 4 && fields[0] == "pause") {
            // "pause:open:1:/a:b" splits into five fields; the last is put back behind its colon,
            // giving "/a:b". Other actions keep their surplus fields and fail the size checks
            // below.
            for (std::size_t i = 4; i < fields.size(); ++i) fields[3] += ":" + fields[i];
            fields.resize(4);
        }
        Rule rule{};
        if (fields.size() < 3 || !kindNamed(fields[1], rule.kind)) malformed(rules, "expected ACTION:KIND:N");
        char* end = nullptr;
        rule.number = std::strtoul(fields[2].c_str(), &end, 10);
        // The end pointer catches trailing text such as "3x". Zero could never match, since
        // before() raises the count ahead of comparing.
        if (fields[2].empty() || *end != '\0' || rule.number == 0) malformed(rules, "N counts from 1");
        if (fields[0] == "kill" && fields.size() == 3) {
            rule.action = Action::Kill;
        } else if (fields[0] == "fail" && fields.size() == 4) {
            rule.action = Action::Fail;
            rule.error = errorNamed(fields[3]);
            // Zero has to be refused here, because before() returning 0 means go on and the rule
            // would silently do nothing.
            if (rule.error == 0) malformed(rules, "unknown errno");
        } else if (fields[0] == "short" && fields.size() == 3) {
            if (rule.kind != Kind::Read && rule.kind != Kind::Write && rule.kind != Kind::Copy)
                malformed(rules, "only reads, writes and copies can be short");
            rule.action = Action::Short;
        } else if (fields[0] == "pause" && fields.size() == 4 && !fields[3].empty()) {
            rule.action = Action::Pause;
            rule.path = fields[3];
        } else {
            malformed(rules, "expected count, trace, kill:KIND:N, fail:KIND:N:ERRNO, short:KIND:N or pause:KIND:N:PATH");
        }
        p.rules.push_back(rule);
    }
    return p;
}

Plan& plan() {
    static Plan p = [] {
        const char* rules = std::getenv("MORAPACK_FAULT");
        return rules ? parse(rules) : Plan();
    }();
    return p;
}

// Registered once the plan exists (not inside its initialiser, so that printing at
// exit never meets a plan still being built).
void registerCountAtExit() {
    // before() comes here on every counted operation; the static makes the registration happen
    // once.
    static const bool registered = [] {
        std::atexit(printCounts);
        return true;
    }();
    (void)registered;
}

// The change recorder. The flag is all a call of the file layer looks at while no
// recorder is set; the function and its lock are only reached while one is.
std::atomic<bool> recorderSet{false};

struct Recorder {
    std::mutex lock;
    std::function<void(const Change&)> call;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

}  // namespace

Change changeOf(Change::Type type, const char* path, const char* newPath) {
    Change change;
    change.type = type;
    if (path) change.path = path;
    if (newPath) change.newPath = newPath;
    return change;
}

// Known names are tried first, then a whole decimal number from 1 to 4095. Zero means not
// recognised: "28" gives 28, while "0", "5x" and "4096" give 0.
int errorNamed(const std::string& name) {
    // A disk quota exceeded: EDQUOT where the system has it, else a full disk.
#ifdef EDQUOT
    constexpr int kQuotaExceeded = EDQUOT;
#else
    constexpr int kQuotaExceeded = ENOSPC;
#endif
    static const struct {
        const char* name;
        int value;
    } known[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", kQuotaExceeded}, {"EACCES", EACCES},
                 {"EPERM", EPERM},   {"EROFS", EROFS},   {"EINTR", EINTR},           {"ENOENT", ENOENT},
                 {"EXDEV", EXDEV},   {"EBADF", EBADF},   {"EINVAL", EINVAL},         {"ENOMEM", ENOMEM},
                 {"EAGAIN", EAGAIN}, {"EFBIG", EFBIG},   {"EMFILE", EMFILE},         {"EBUSY", EBUSY}};
    for (const auto& entry : known)
        if (name == entry.name) return entry.value;
    char* end = nullptr;
    const long value = std::strtol(name.c_str(), &end, 10);
    return (!name.empty() && *end == '\0' && value > 0 && value < 4096) ? int(value) : 0;
}

// The function is tested again under the lock, because the recorder may have been removed since
// the caller looked at the flag. The lock is held during the call, so changes are handed over one
// at a time, and a recorder that calls recordChanges() would block on itself.
void handToRecorder(const Change& change) {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (r.call) r.call(change);
}

// Taking the lock waits for a running call to end, so once this returns the previous recorder is
// no longer in use. The flag is stored under the same lock to keep it in agreement with the
// function.
void recordChanges(std::function<void(const Change&)> call) {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.call = std::move(call);
    recorderSet.store(bool(r.call), std::memory_order_release);
}

// Relaxed order is enough, as the flag is only a hint and the function itself is read under the
// lock.
bool recording() { return recorderSet.load(std::memory_order_relaxed); }

void configure(const char* rules) {
    // plan() still reads the environment on first use, so a malformed MORAPACK_FAULT aborts even
    // when configure() is the first call made.
    plan() = rules ? parse(rules) : Plan();
}

unsigned long operations(Kind kind) { return plan().done[int(kind)]; }

// Counts the operation, then applies matching rules in the order written; the first fail rule ends
// the search. Kill and pause rules match too but are left to after().
int before(Kind kind, std::size_t* count) {
    Plan& p = plan();
    if (!p.enabled) return 0;
    if (p.count) registerCountAtExit();
    const unsigned long number = ++p.done[int(kind)];
    for (const Rule& rule : p.rules) {
        if (rule.kind != kind || rule.number != number) continue;
        if (rule.action == Action::Fail) return rule.error;
        // A count of 1 stays 1, since a request for zero bytes could pass for end of file. Two
        // short rules on one operation halve twice: 10 becomes 5, then 2.
        if (rule.action == Action::Short && count && *count > 1) *count /= 2;
    }
    return 0;
}

// Relies on before() having counted this same operation: it reads the number without raising it,
// so another operation of the kind begun in between would shift the match.
void after(Kind kind, int fd, const char* path, const char* secondPath) {
    Plan& p = plan();
    if (!p.enabled) return;
    // Printing, the path lookup and a pause can all change errno, which the caller may still need
    // from its own system call.
    const int savedErrno = errno;
    const unsigned long number = p.done[int(kind)];
    if (p.trace) {
        std::string shown = path ? path : "";
        if (!path && fd >= 0) shown = system::pathOfOpenFile(fd);
        if (secondPath) shown += std::string(" -> ") + secondPath;
        std::fprintf(stderr, "MORAPACK_FAULT %s %lu %s\n", kKindNames[int(kind)], number, shown.c_str());
        std::fflush(stderr);
    }
    // The trace line is already flushed, so a killed operation still shows in it. With pause and
    // kill on the same number, the order written decides: pause first holds the process and kills
    // it once the file is removed.
    for (const Rule& rule : p.rules) {
        if (rule.kind != kind || rule.number != number) continue;
        if (rule.action == Action::Kill) system::killNow();
        if (rule.action == Action::Pause) system::holdUntilRemoved(rule.path);
    }
    errno = savedErrno;
}

}  // namespace platform::faults
