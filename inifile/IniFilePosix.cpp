// Reading the settings file whole, and its locked, atomic replacement.
#include "inifile/IniFile.h"
#include "inifile/ProfileUpdate.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace inifile {

namespace {

// A file descriptor closed with its owner.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// Every open of ours: no link as the last name, no blocking on a FIFO, no
// terminal taken as the controlling one.
constexpr int OpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The kernel gives up after 40 links in one path; so do we.
constexpr int MaxLinks = 40;

// Where a settings path leads once its links are followed: the folder that
// holds the file, open and checked, and the file's name in it.
struct Place {
    Fd folder;
    std::string name;
    // The name is the last of a link's target: a dangling link, if missing.
    bool fromLink = false;
    // The folder is shared (sticky, others may add files): only an entry of
    // the user's or of the folder's owner counts.
    bool shared = false;
    uid_t folderOwner = 0;
};

// One name of a path, and whether a link's target gave it.
struct Name {
    std::string text;
    bool fromLink;
};

std::deque<Name> namesOf(std::string_view path, bool fromLink) {
    std::deque<Name> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".")
            names.push_back({std::string(name), fromLink});
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

Fd openFolder(int at, const char* name) {
    return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A group that gives no one but the user a way in: the user belongs to it,
// and no one else does (a "user private group", as Debian makes one per
// account), so its write bit is the user's alone.
bool groupOfTheUserAlone(gid_t gid) {
    const uid_t me = ::geteuid();
    const group* entry = ::getgrgid(gid);
    if (!entry)
        return false;
    bool member = false;
    for (char* const* name = entry->gr_mem; *name; ++name) {
        const passwd* account = ::getpwnam(*name);
        if (!account || account->pw_uid != me)
            return false;
        member = true;
    }
    ::setpwent();
    bool alone = true;
    while (const passwd* account = ::getpwent()) {
        if (account->pw_gid != gid)
            continue;
        alone = alone && account->pw_uid == me;
        member = member || account->pw_uid == me;
    }
    ::endpwent();
    return alone && member;
}

// The user and root: whoever else owns a thing may change it.
bool trustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// A folder's POSIX access list, as the kernel gives it in its extended
// attribute: a little-endian version (2), then entries of a 16-bit tag, 16-bit
// permissions and a 32-bit user or group id.
constexpr const char* AccessListName = "system.posix_acl_access";
constexpr std::uint32_t AccessListVersion = 2;
enum AccessTag : std::uint16_t {
    NamedUser = 0x02,
    OwningGroup = 0x04,
    NamedGroup = 0x08,
    AccessMask = 0x10,
    Everyone = 0x20,
};
constexpr std::uint16_t MayWrite = 0x02;

std::uint32_t littleEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Whether someone else than the user may write in the folder `fd`, by its
// group and others' bits, or by its access list when it has one. With an
// access list the group bits are its mask: without a write bit there, no
// named entry and not the owning group may write either, so the list is read
// only when they have one. No list (ENODATA), or a file system without them,
// is the mode alone; a list that cannot be read counts as letting others in.
bool othersMayWrite(int fd, const struct stat& st) {
    if (st.st_mode & S_IWOTH)
        return true;
    if (!(st.st_mode & S_IWGRP))
        return false;
    // The walk holds O_PATH descriptors, on which the kernel reads no
    // attribute: "." through it is the same folder, opened for reading.
    const Fd folder(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return true;
    std::vector<unsigned char> list(4 + 8 * 32);
    ssize_t size = ::fgetxattr(folder.get(), AccessListName, list.data(), list.size());
    if (size < 0 && errno == ERANGE) {
        size = ::fgetxattr(folder.get(), AccessListName, nullptr, 0);
        if (size > 0) {
            list.resize(std::size_t(size));
            size = ::fgetxattr(folder.get(), AccessListName, list.data(), list.size());
        }
    }
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP
                   ? !groupOfTheUserAlone(st.st_gid)
                   : true;
    if (size < 4 || (size - 4) % 8 != 0 || littleEndian(list.data(), 4) != AccessListVersion)
        return true;
    std::uint16_t mask = MayWrite; // no mask entry: a list of the mode's three alone
    bool writers = false;
    for (ssize_t at = 4; at < size; at += 8) {
        const unsigned char* entry = list.data() + at;
        const auto tag = std::uint16_t(littleEndian(entry, 2));
        const auto permissions = std::uint16_t(littleEndian(entry + 2, 2));
        const std::uint32_t id = littleEndian(entry + 4, 4);
        if (tag == AccessMask) {
            mask = permissions;
            continue;
        }
        if (!(permissions & MayWrite))
            continue;
        switch (tag) {
        case NamedUser:
            writers = writers || !trustedOwner(uid_t(id));
            break;
        case OwningGroup:
            writers = writers || !groupOfTheUserAlone(st.st_gid);
            break;
        case NamedGroup:
            writers = writers || !groupOfTheUserAlone(gid_t(id));
            break;
        case Everyone:
            return true;
        default: // the owner's own entry
            break;
        }
    }
    return writers && (mask & MayWrite);
}

// Whether the folder `fd` may lead to the user's file, and whether it is
// shared. A private folder belongs to the user or to root and no one else
// may change it (by its mode or its access list); a sticky folder that
// others may write in (such as /tmp) is shared, where others can add names
// but not replace ours. A folder on the way to the running program
// (`program`) is as trusted as the program, whoever may change it: they
// could as well replace the program.
bool judgeFolder(int fd, bool program, Place& place) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const bool othersWrite = othersMayWrite(fd, st);
    place.shared = othersWrite && (st.st_mode & S_ISVTX);
    place.folderOwner = st.st_uid;
    return program || (trustedOwner(st.st_uid) && (!othersWrite || place.shared));
}

// In a shared folder, the kernel's rules for links and files there
// (fs.protected_symlinks, fs.protected_regular), applied whether the system
// has them on or not: only what the user or the folder's owner made counts.
bool mayUseEntry(const Place& place, uid_t owner) {
    return !place.shared || owner == ::geteuid() || owner == place.folderOwner;
}

std::optional<std::string> linkTarget(int link) {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (length <= 0 || std::size_t(length) >= buffer.size())
        return std::nullopt;
    return std::string(buffer.data(), std::size_t(length));
}

// Why a name on the way was refused, for the log: the name as walked, its
// owner and mode.
std::optional<Place> refused(const std::string& walked, const struct stat& st, const char* why) {
    char owner[64];
    std::snprintf(owner, sizeof owner, " (owner %u, mode %o): ", unsigned(st.st_uid),
                  unsigned(st.st_mode & 07777));
    logRefusal(walked + owner + why);
    return std::nullopt;
}

// Follows `path` one name at a time, as the kernel does, each folder
// checked on the descriptor then used to go on (judgeFolder), each link on
// the descriptor its target is read from: a link is followed when it
// belongs to the user or to root, or lies in a shared folder as its rule
// allows, or beside the program. Nothing when a name on the way is missing
// or refused; with `makeFolders`, a missing folder named by the path itself
// (not by a link) is created private, as the user's own.
std::optional<Place> resolve(const std::string& given, Trust trust, bool makeFolders = false) {
    if (given.empty())
        return std::nullopt;
    std::string path = given;
    if (path.front() != '/') {
        std::vector<char> cwd(PATH_MAX + 1);
        if (!::getcwd(cwd.data(), cwd.size()))
            return std::nullopt;
        path = std::string(cwd.data()) + "/" + path;
    }
    // Beside the program, the folders the path itself names are the
    // program's; once a link leads elsewhere, they are the user's.
    bool program = trust == Trust::Program;
    Place place;
    place.folder = openFolder(AT_FDCWD, "/");
    if (!place.folder || !judgeFolder(place.folder.get(), program, place))
        return std::nullopt;
    std::deque<Name> names = namesOf(path, false);
    int links = 0;
    // The names as followed, for the log.
    std::string walked;
    while (!names.empty()) {
        Name name = std::move(names.front());
        names.pop_front();
        walked += "/" + name.text;
        Fd entry(::openat(place.folder.get(), name.text.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry && errno == ENOENT && names.empty()) {
            place.name = std::move(name.text); // a missing file in an existing folder
            place.fromLink = name.fromLink;
            return place;
        }
        if (!entry && errno == ENOENT && makeFolders && !name.fromLink && name.text != "..") {
            if (::mkdirat(place.folder.get(), name.text.c_str(), 0700) != 0 && errno != EEXIST)
                return std::nullopt;
            entry = Fd(
                ::openat(place.folder.get(), name.text.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat st {};
        if (!entry || ::fstat(entry.get(), &st) != 0) {
            logRefusal(walked + ": " + std::strerror(errno));
            return std::nullopt;
        }
        // "..": the parent, already ours to pass through on the way down,
        // or a folder to judge like any other.
        if (name.text != ".." && !mayUseEntry(place, st.st_uid))
            return refused(walked, st, "another user's, in a folder others may write in");
        if (S_ISLNK(st.st_mode)) {
            if (++links > MaxLinks)
                return refused(walked, st, "too many links");
            if (!(place.shared || program || trustedOwner(st.st_uid)))
                return refused(walked, st, "a link another user may change");
            const std::optional<std::string> target = linkTarget(entry.get());
            if (!target)
                return std::nullopt;
            std::deque<Name> inside = namesOf(*target, true);
            names.insert(names.begin(), inside.begin(), inside.end());
            program = false;
            if (target->front() == '/') {
                walked.clear();
                place.folder = openFolder(AT_FDCWD, "/");
                if (!place.folder || !judgeFolder(place.folder.get(), program, place))
                    return std::nullopt;
            }
            continue;
        }
        if (names.empty()) {
            place.name = std::move(name.text); // what it is, the opening decides
            place.fromLink = name.fromLink;
            return place;
        }
        if (!S_ISDIR(st.st_mode))
            return refused(walked, st, "not a folder");
        if (!judgeFolder(entry.get(), program, place))
            return refused(walked, st, "a folder another user may change");
        place.folder = std::move(entry);
    }
    return std::nullopt; // the path names a folder
}

// The regular file `place` names, opened with `flags`; nothing for anything
// else. A FIFO or a device is not even opened (opening some has effects);
// what was opened is checked again, in case the name changed meanwhile, and
// in a shared folder it must be the user's or the folder owner's.
Fd openRegular(const Place& place, int flags, struct stat& st) {
    if (::fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Fd();
    }
    Fd fd(::openat(place.folder.get(), place.name.c_str(), flags | OpenFlags, 0666));
    if (!fd)
        return fd;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uintmax_t(st.st_size) > MaxFileSize || !mayUseEntry(place, st.st_uid)) {
        errno = EINVAL;
        return Fd();
    }
    return fd;
}

// Reads the whole file, which must stay within MaxFileSize as it is read.
bool readAll(int fd, std::string& contents) {
    contents.clear();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        contents.reserve(std::size_t(st.st_size));
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || contents.size() + std::size_t(got) > MaxFileSize) {
            contents.clear();
            return false;
        }
        if (got == 0)
            return true;
        contents.append(buffer, std::size_t(got));
        at += got;
    }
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

// Removes the temporary files that no living writer holds. Runs under the
// file's lock, so no writer of ours is between creating and locking one.
void removeDeadTemporaries(int folder, const std::string& name) {
    DIR* dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return;
    const std::string prefix = temporaryPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, prefix))
            continue;
        const Fd fd(::openat(::dirfd(dir), entry->d_name, O_RDONLY | OpenFlags));
        struct stat st {};
        if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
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

enum class Lock { Taken, Busy, Failed };

// Takes the lock, trying until `deadline`. A file system without locks
// (NFS mounted "nolock") is written unlocked rather than not at all.
Lock lockFile(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Lock::Taken;
        if (errno == ENOLCK || errno == EOPNOTSUPP)
            return Lock::Taken;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Lock::Failed;
        if (std::chrono::steady_clock::now() >= deadline)
            return Lock::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The settings file open for writing and locked. A file that the opening
// created goes again unless it was replaced.
class LockedFile {
  public:
    LockedFile(Place place, Fd fd, const struct stat& st, bool created)
        : place_(std::move(place)), fd_(std::move(fd)), stat_(st), created_(created) {}
    LockedFile(LockedFile&& other) noexcept
        : place_(std::move(other.place_)), fd_(std::move(other.fd_)), stat_(other.stat_),
          created_(std::exchange(other.created_, false)) {}
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    LockedFile& operator=(LockedFile&&) = delete;
    ~LockedFile() {
        // Still under the lock: no other copy has put a file at this name.
        if (created_)
            ::unlinkat(place_.folder.get(), place_.name.c_str(), 0);
    }

    int fd() const { return fd_.get(); }
    int folder() const { return place_.folder.get(); }
    const std::string& name() const { return place_.name; }

    // Writes `contents` to a new file beside this one and renames it over
    // it; the new file takes the old one's mode, owner, group and
    // attributes.
    bool replace(std::string_view contents);

  private:
    Place place_;
    Fd fd_;
    struct stat stat_;
    bool created_;
};

bool LockedFile::replace(std::string_view contents) {
    const int folder = place_.folder.get();
    std::string temporary;
    Fd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temporary = temporaryName(place_.name, static_cast<unsigned long>(::getpid()));
        fd = Fd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | OpenFlags, 0600));
        if (!fd && errno != EEXIST)
            return false;
    }
    if (!fd)
        return false;
    // Held until the rename is done: a later change sees a live writer.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);

    bool ok = writeAll(fd.get(), contents);
    if (ok) {
        // The owner first: changing it may clear set-id bits of the mode.
        // Not ours to give away, the file stays ours, in the old group when
        // we belong to it.
        if (::fchown(fd.get(), stat_.st_uid, stat_.st_gid) != 0 &&
            ::fchown(fd.get(), uid_t(-1), stat_.st_gid) != 0) {
            // Neither ours to give: the file is ours, in our group.
        }
        copyAttributes(fd_.get(), fd.get());
        ok = ::fchmod(fd.get(), stat_.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd.get()) == 0;
    ok = ok && ::renameat(folder, temporary.c_str(), folder, place_.name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    created_ = false;
    // Make the rename itself durable.
    if (const Fd dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
    return true;
}

// The locked file, or why not.
struct Opened {
    std::optional<LockedFile> file;
    UpdateStatus why = UpdateStatus::Refused;
};

// Opens the settings file for writing, creating it when missing, and locks
// it. Opening for writing is the permission check: a file the user may not
// write, or a missing one in a folder they may not write, stops here.
Opened openAndLock(const std::string& path, Trust trust,
                   std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        std::optional<Place> place = resolve(path, trust);
        if (!place)
            return {};
        struct stat st {};
        bool created = false;
        Fd fd = openRegular(*place, O_RDWR, st);
        if (!fd && errno == ENOENT) {
            // A dangling link names a file that its maker chose, not the user.
            if (place->fromLink)
                return {};
            fd = openRegular(*place, O_RDWR | O_CREAT | O_EXCL, st);
            created = bool(fd);
            if (!fd && errno == EEXIST && std::chrono::steady_clock::now() < deadline)
                continue; // another copy created it first
        }
        if (!fd)
            return {};
        switch (lockFile(fd.get(), deadline)) {
        case Lock::Taken:
            break;
        case Lock::Busy:
            return {std::nullopt, UpdateStatus::Busy};
        case Lock::Failed:
            return {};
        }
        // Another copy replaced or removed the file while we waited: lock
        // the one that stands there now.
        struct stat named {};
        if (::fstatat(place->folder.get(), place->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
            if (std::chrono::steady_clock::now() >= deadline)
                return {std::nullopt, UpdateStatus::Busy};
            continue;
        }
        return {LockedFile(std::move(*place), std::move(fd), st, created), UpdateStatus::Written};
    }
}

} // namespace

DecodedText ProfileFile::load() const {
    std::string contents;
    struct stat st {};
    const std::optional<Place> place = resolve(path_, trust_);
    const Fd fd = place ? openRegular(*place, O_RDONLY, st) : Fd();
    if (!fd || !readAll(fd.get(), contents))
        contents.clear();
    return decodeFile(contents);
}

bool ProfileFile::makeFolder() const {
    return resolve(path_, trust_, true).has_value();
}

UpdateStatus ProfileFile::update(const std::function<void(Profile&)>& edit,
                                 std::chrono::milliseconds lockWait) {
    Opened opened = openAndLock(path_, trust_, std::chrono::steady_clock::now() + lockWait);
    if (!opened.file)
        return opened.why;
    LockedFile& file = *opened.file;

    std::string before;
    if (!readAll(file.fd(), before))
        return UpdateStatus::Refused;
    removeDeadTemporaries(file.folder(), file.name());
    return applyEdit(before, edit, [&file](std::string_view after) { return file.replace(after); });
}

} // namespace inifile
