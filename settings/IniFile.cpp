// Reading the settings file whole, and its locked, atomic replacement.
#include "IniFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ini {

namespace {

// How long a change waits for another writer's lock before giving up; a
// writer holds it for one read and one write of the file.
constexpr auto LockWait = std::chrono::seconds(10);

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links so that a write replaces the link's target and
// leaves the link itself in place. A dangling link gives its target path.
std::string resolveLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length <= 0 || std::size_t(length) >= buffer.size())
            return path;
        std::string target(buffer.data(), std::size_t(length));
        if (target.front() != '/')
            target = folderOf(path) + "/" + target;
        path = std::move(target);
    }
    return path;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(std::size_t(written));
    }
    return true;
}

bool readAll(int fd, std::string& contents) {
    contents.clear();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        contents.reserve(std::size_t(st.st_size));
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            contents.clear();
            return false;
        }
        if (got == 0)
            return true;
        contents.append(buffer, std::size_t(got));
        at += got;
    }
}

// Temporary files are ".<name>.tmp<pid>-<n>": the name alone tells them
// from any other file of the folder.
std::string temporaryPrefix(const std::string& name) {
    return "." + name + ".tmp";
}

bool isTemporaryOf(std::string_view entry, const std::string& prefix) {
    if (!entry.starts_with(prefix) || entry.size() == prefix.size())
        return false;
    for (char c : entry.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// Removes the temporary files that no living writer holds. Runs under the
// file's lock, so no writer of ours is between creating and locking one.
void removeDeadTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = temporaryPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, prefix))
            continue;
        const int fd =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The old file's extended attributes (access lists, labels, the user's own)
// on the new one; those the system keeps to itself are skipped.
void copyAttributes(int from, int to) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(std::size_t(size) + 1, '\0');
    const ssize_t got = ::flistxattr(from, names.data(), names.size() - 1);
    if (got <= 0)
        return;
    for (const char* name = names.data(); name < names.data() + got; name += strlen(name) + 1) {
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(std::size_t(length) + 1);
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read >= 0 && ::fsetxattr(to, name, value.data(), std::size_t(read), 0) != 0) {
            // Kept by the system (security labels, trusted names): skipped.
        }
    }
}

std::string temporaryName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return folder + "/" + temporaryPrefix(name) + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

// Writes `contents` to a new file beside `target` and renames it over the
// target; `old` is the locked target's state, whose mode, owner, group and
// attributes the new file takes.
bool replaceLocked(const std::string& target, int oldFd, const struct stat& old,
                   std::string_view contents) {
    const std::string folder = folderOf(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(folder, nameOf(target));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // Held until the rename is done: a later change sees a live writer.
    ::flock(fd, LOCK_EX | LOCK_NB);

    bool ok = writeAll(fd, contents);
    if (ok) {
        // The owner first: changing it may clear set-id bits of the mode.
        // Not ours to give away, the file stays ours, in the old group when
        // we belong to it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Neither ours to give: the file is ours, in our group.
        }
        copyAttributes(oldFd, fd);
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ::close(fd);
    return true;
}

// Takes the lock, waiting at most LockWait. A file system without locks
// (NFS mounted "nolock") is written unlocked rather than not at all.
bool lockFile(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == ENOLCK || errno == EOPNOTSUPP)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

ReadStatus readFile(const std::string& path, std::string& contents) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && readAll(fd, contents);
    ::close(fd);
    return ok ? ReadStatus::Ok : ReadStatus::Failed;
}

// ---------------------------------------------------------------------------
// ProfileFile

DecodedText ProfileFile::load() const {
    std::string contents;
    if (readFile(path_, contents) != ReadStatus::Ok)
        contents.clear();
    return decodeFile(contents);
}

bool ProfileFile::update(const std::function<void(Profile&)>& edit) {
    const std::string target = resolveLinks(path_);
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    for (;;) {
        // Opening for writing is the permission check: a file the user may
        // not write, or a missing one in a folder they may not write, stops
        // here with nothing changed.
        constexpr int Flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        bool created = false;
        int fd = ::open(target.c_str(), Flags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(target.c_str(), Flags | O_CREAT | O_EXCL, 0666);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST && std::chrono::steady_clock::now() < deadline)
                continue; // another copy created it first
        }
        if (fd < 0)
            return false;
        struct stat locked {};
        struct stat named {};
        if (!lockFile(fd, deadline) || ::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return false;
        }
        // Another copy replaced or removed the file while we waited: lock
        // the one that stands there now.
        if (::stat(target.c_str(), &named) != 0 || named.st_dev != locked.st_dev ||
            named.st_ino != locked.st_ino) {
            ::close(fd);
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            continue;
        }

        std::string before;
        bool ok = readAll(fd, before);
        bool written = false;
        if (ok) {
            removeDeadTemporaries(folderOf(target), nameOf(target));
            DecodedText decoded = decodeFile(before);
            Profile profile(decoded.text);
            edit(profile);
            decoded.text = profile.text();
            const std::string after = encodeFile(decoded);
            if (after != before)
                ok = written = replaceLocked(target, fd, locked, after);
        }
        // A file this change created and did not fill goes again.
        if (created && !written)
            ::unlink(target.c_str());
        ::close(fd);
        return ok;
    }
}

// ---------------------------------------------------------------------------
// IniFile

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const DecodedText decoded = file_.load();
    return Profile(decoded.text).read(section, key).value_or(std::string(fallback));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    return parseInteger(ReadString(section, key, {})).value_or(fallback);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return file_.update([&](Profile& profile) { profile.set(section, key, value); });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

} // namespace ini
