// Ordinary users made for a test program and removed when it ends: the
// permission tests run their work as one of them, and a second plays
// another user of the same machine. Making users needs root, which is how
// CI runs; without root the user is the account running the tests, and
// there is no other (tests that need one skip).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testusers {

struct Account {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

namespace detail {

inline constexpr const char* kPrefix = "zolvar-t-";

inline int run(std::vector<std::string> argv) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        // Quiet: useradd's notes are no test output.
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            ::dup2(::fileno(null), 1);
            ::dup2(::fileno(null), 2);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::string>& made() {
    static std::vector<std::string> names;
    return names;
}

inline void removeMade() {
    // Only the process that made them: a forked child ending is not the end.
    static const pid_t maker = ::getpid();
    if (::getpid() != maker)
        return;
    for (const std::string& name : made())
        run({"/usr/sbin/userdel", name});
    made().clear();
}

// Users a killed test program left behind: its process is gone.
inline void removeStale() {
    std::vector<std::string> stale;
    ::setpwent();
    while (const passwd* entry = ::getpwent()) {
        const std::string name = entry->pw_name;
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        const std::string rest = name.substr(std::string(kPrefix).size());
        const std::string pid = rest.substr(0, rest.find('-'));
        struct stat st {};
        if (!pid.empty() && ::stat(("/proc/" + pid).c_str(), &st) != 0)
            stale.push_back(name);
    }
    ::endpwent();
    for (const std::string& name : stale)
        run({"/usr/sbin/userdel", name});
}

inline std::optional<Account> make(int index) {
    static std::once_flag cleaned;
    std::call_once(cleaned, [] {
        removeStale();
        removeMade(); // fixes the maker's pid before any fork
        std::atexit(removeMade);
    });
    const std::string name = kPrefix + std::to_string(::getpid()) + "-" + std::to_string(index);
    // No home, no login, a group of its own.
    if (run({"/usr/sbin/useradd", "--no-create-home", "--shell", "/usr/sbin/nologin",
             "--user-group", name}) != 0)
        return std::nullopt;
    made().push_back(name);
    const passwd* entry = ::getpwnam(name.c_str());
    if (!entry)
        return std::nullopt;
    return Account{name, entry->pw_uid, entry->pw_gid};
}

// As root a user that cannot be made is the test machine's fault, not a
// reason to run as root or as someone else.
[[noreturn]] inline void cannotMake() {
    std::fputs("testusers: no user could be made (root and useradd, from passwd, are needed)\n",
               stderr);
    std::abort();
}

} // namespace detail

inline bool canMakeUsers() {
    return ::geteuid() == 0;
}

// The ordinary user the tests run their work as: made for this program as
// root, else the account running it.
inline const Account& user() {
    static const Account account = [] {
        if (canMakeUsers()) {
            if (const auto made = detail::make(0))
                return *made;
            detail::cannotMake();
        }
        const passwd* entry = ::getpwuid(::geteuid());
        return Account{entry ? entry->pw_name : "", ::geteuid(), ::getegid()};
    }();
    return account;
}

// A second ordinary user, another user of the same machine; made only as
// root: check canMakeUsers first.
inline const Account& other() {
    static const Account account = [] {
        user();
        if (!canMakeUsers())
            detail::cannotMake();
        const auto made = detail::make(1);
        if (!made)
            detail::cannotMake();
        return *made;
    }();
    return account;
}

} // namespace testusers
