// Reading the settings file whole, and its locked, atomic replacement, with
// the Windows calls: the twin of IniFilePosix.cpp.
#include "inifile/IniFile.h"
#include "inifile/ProfileUpdate.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace inifile {

namespace {

// A handle closed with its owner.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset() {
        if (*this)
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Every open of the settings file lets the others read, write, rename and
// delete it: a copy reading it never keeps another from replacing it.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The byte that the lock covers: far past any file read or written, so that
// the lock keeps out writers but never a reader (Windows locks are
// mandatory: a locked byte cannot be read through another handle).
constexpr DWORD LockOffset = 0x40000000;

// How long a rename without POSIX semantics is retried while another copy
// holds the file open: a read takes milliseconds.
constexpr std::chrono::milliseconds ReplaceWait{1000};

// FileRenameInfoEx and its flags (Windows 10 1607), which older headers
// lack: a rename over a file that others hold open, as POSIX renames.
constexpr auto FileRenameInfoExClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD RenameReplaceIfExists = 0x1;
constexpr DWORD RenamePosixSemantics = 0x2;
// FILE_RENAME_INFO, its first member the flags of FileRenameInfoEx (for
// FileRenameInfo, its first byte is ReplaceIfExists).
struct RenameInfo {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
};

std::optional<std::wstring> widen(std::string_view text) {
    if (text.empty() || text.size() > std::size_t(INT_MAX))
        return std::nullopt;
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           int(text.size()), nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(),
                          size);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty() || text.size() > std::size_t(INT_MAX))
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                              nullptr);
    return out;
}

// Where a settings path leads: the folder in the form that lifts the
// MAX_PATH bound (\\?\C:\... or \\?\UNC\server\share\...), where the
// system no longer reads "/", "." and ".." (resolved before) nor device
// names, and the file's name in it.
struct Place {
    std::wstring folder;
    std::wstring name;
    std::string utf8Name;
    // Where the folder's root ends: what lies above it is no folder to make.
    std::size_t rootEnd = 0;
    std::wstring full() const { return folder + L'\\' + name; }
};

// Says why `path` leads to no settings file, for the log (setRefusalLog).
std::nullopt_t refusedPath(const std::string& path, const char* why) {
    logRefusal(path + ": " + why);
    return std::nullopt;
}

std::optional<Place> locate(const std::string& path) {
    const std::optional<std::wstring> given = widen(path);
    if (!given || given->find(L'\0') != std::wstring::npos)
        return refusedPath(path, "not a valid name");
    std::wstring full;
    if (given->starts_with(LR"(\\?\)")) {
        full = *given; // already the system's own form
    } else {
        // Relative to the current folder, "/" taken as "\", "." and ".."
        // resolved; not bounded by MAX_PATH.
        const DWORD size = ::GetFullPathNameW(given->c_str(), 0, nullptr, nullptr);
        if (size == 0)
            return refusedPath(path, "cannot be made a full path");
        full.resize(size);
        const DWORD got = ::GetFullPathNameW(given->c_str(), size, full.data(), nullptr);
        if (got == 0 || got >= size)
            return refusedPath(path, "cannot be made a full path");
        full.resize(got);
        if (full.starts_with(LR"(\\.\)") || full.starts_with(LR"(\\?\)"))
            return refusedPath(path, "a device or a pipe, never a settings file");
        if (full.starts_with(LR"(\\)"))
            full = LR"(\\?\UNC\)" + full.substr(2);
        else
            full = LR"(\\?\)" + full;
    }
    // Only a drive's or a share's files: "\\?\C:\..." or "\\?\UNC\s\s\...".
    Place place;
    const std::wstring_view rest = std::wstring_view(full).substr(4);
    if (rest.size() >= 3 && rest[1] == L':' && rest[2] == L'\\' &&
        ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z'))) {
        place.rootEnd = 6;
    } else if (rest.starts_with(LR"(UNC\)")) {
        const std::size_t server = full.find(L'\\', 8);
        place.rootEnd = server == std::wstring::npos ? server : full.find(L'\\', server + 1);
        if (server == 8 || place.rootEnd == std::wstring::npos || place.rootEnd == server + 1)
            return refusedPath(path, "no share named");
    } else {
        return refusedPath(path, "on no drive and no share");
    }
    const std::size_t slash = full.rfind(L'\\');
    if (slash < place.rootEnd || slash + 1 == full.size())
        return refusedPath(path, "names a folder");
    place.folder = full.substr(0, slash);
    place.name = full.substr(slash + 1);
    // A colon names a stream of a file, no file of its own.
    if (place.name.find(L':') != std::wstring::npos || place.name == L"." || place.name == L"..")
        return refusedPath(path, "names a stream or a folder");
    place.utf8Name = narrow(place.name);
    return place;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Why the open `file` is not one to read, or null when it is: a file on a
// disk, no folder, within MaxFileSize; to write, also no link or junction of
// its own (a reparse point that names another file), which a replacement
// would swap for a file.
const char* irregular(HANDLE file, bool forWriting) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info))
        return "not a file on a disk";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return "a folder";
    if (((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > MaxFileSize)
        return "too large";
    if (!forWriting)
        return nullptr;
    // Read-only is the user's word, whoever may write the file (an
    // administrator may, Wine's root too).
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return "read-only";
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return nullptr;
    // Other reparse points (a file kept in the cloud, a deduplicated one)
    // are the file itself.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag))
        return "a reparse point of unknown kind";
    return IsReparseTagNameSurrogate(tag.ReparseTag) ? "a link or a junction" : nullptr;
}

// Whether the open `file` at `path` is one to read (or write), saying why
// not to the log.
bool regular(HANDLE file, const std::wstring& path, bool forWriting) {
    const char* why = irregular(file, forWriting);
    if (why)
        logRefusal(narrow(path) + ": " + why);
    return !why;
}

// Reads the whole file from its start, which must stay within MaxFileSize as
// it is read.
bool readAll(HANDLE file, std::string& contents) {
    contents.clear();
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr) ||
            contents.size() + got > MaxFileSize) {
            contents.clear();
            return false;
        }
        if (got == 0)
            return true;
        contents.append(buffer, got);
    }
}

bool writeAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), 1u << 20));
        if (!::WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

// Marks the open file for deletion: gone once its last handle closes.
void deleteOnClose(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Which file an open handle or a name holds: the volume and the file's index.
std::optional<std::pair<DWORD, std::uint64_t>> identity(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return std::pair{info.dwVolumeSerialNumber,
                     (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool stillNamed(HANDLE file, const std::wstring& path) {
    const Handle named(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named)
        return false;
    const auto held = identity(file);
    return held && held == identity(named.get());
}

// Removes the temporary files that no living writer holds: a writer keeps
// its temporary file open without sharing its deletion until it is renamed,
// and the system closes a dead writer's handles. True when a living
// writer's remains: one that let its lock go to rename without POSIX
// semantics, and has not yet; the file it is about to replace is no longer
// the one to read.
bool removeDeadTemporaries(const Place& place) {
    const std::string prefix = temporaryPrefix(place.utf8Name);
    const std::optional<std::wstring> widePrefix = widen(prefix);
    if (!widePrefix)
        return false;
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = place.folder + L'\\' + *widePrefix + L'*';
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool living = false;
    do {
        if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            isTemporaryOf(narrow(entry.cFileName), prefix) &&
            !::DeleteFileW((place.folder + L'\\' + entry.cFileName).c_str()))
            living = living || ::GetLastError() == ERROR_SHARING_VIOLATION;
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return living;
}

enum class Lock { Taken, Busy, Failed };

// Takes the lock, trying until `deadline`. A file system without locks is
// written unlocked rather than not at all.
Lock lockFile(HANDLE file, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        OVERLAPPED at{};
        at.Offset = LockOffset;
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return Lock::Taken;
        const DWORD error = ::GetLastError();
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
            return Lock::Taken;
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
            return Lock::Failed;
        if (std::chrono::steady_clock::now() >= deadline)
            return Lock::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// How a rename over the settings file went: done, or refused because the
// system cannot replace a file that is open (before Windows 10 1607, FAT
// drives, Wine) or because someone holds it open, or failed otherwise.
enum class Renamed { Done, Open, Failed };

// Renames the open `file` over `target`. With `posix`, even while others
// (the lock's holder included) hold the target open, as POSIX renames:
// Windows 10 1607 and later, on NTFS. Without, only when no one does.
Renamed renameOver(HANDLE file, const std::wstring& target, bool posix) {
    const std::size_t bytes = target.size() * sizeof(WCHAR);
    std::vector<std::byte> buffer(offsetof(RenameInfo, fileName) + bytes + sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = RenameReplaceIfExists | (posix ? RenamePosixSemantics : 0);
    info->rootDirectory = nullptr;
    info->fileNameLength = DWORD(bytes);
    std::memcpy(info->fileName, target.data(), bytes);
    if (::SetFileInformationByHandle(file, posix ? FileRenameInfoExClass : FileRenameInfo, info,
                                     DWORD(buffer.size())))
        return Renamed::Done;
    switch (::GetLastError()) {
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return Renamed::Open;
    default:
        return Renamed::Failed;
    }
}

// The settings file open for writing and locked. A file that the opening
// created goes again unless it was replaced.
class LockedFile {
  public:
    LockedFile(Place place, Handle file, bool created)
        : place_(std::move(place)), file_(std::move(file)), created_(created) {}
    LockedFile(LockedFile&& other) noexcept
        : place_(std::move(other.place_)), file_(std::move(other.file_)),
          created_(std::exchange(other.created_, false)) {}
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    LockedFile& operator=(LockedFile&&) = delete;
    ~LockedFile() {
        // Still under the lock: no other copy has put a file at this name.
        if (created_)
            deleteOnClose(file_.get());
    }

    HANDLE handle() const { return file_.get(); }
    const Place& place() const { return place_; }

    // Writes `contents` to a new file beside this one, flushed, and renames
    // it over this one.
    bool replace(std::string_view contents);

  private:
    // Where the system cannot replace an open file: our handle goes, and
    // the lock with it, then the rename is tried until no one else holds
    // the file (a copy reading it, for a moment).
    bool renameUnlocked(HANDLE temporary);

    Place place_;
    Handle file_;
    bool created_;
};

bool LockedFile::replace(std::string_view contents) {
    // The attributes a user may have given the file (hidden, not indexed).
    BY_HANDLE_FILE_INFORMATION old{};
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (::GetFileInformationByHandle(file_.get(), &old) &&
        (old.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)))
        attributes =
            old.dwFileAttributes &
            (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE);
    std::wstring temporaryPath;
    Handle temporary;
    for (int attempt = 0; attempt < 100 && !temporary; ++attempt) {
        const std::optional<std::wstring> name =
            widen(temporaryName(place_.utf8Name, ::GetCurrentProcessId()));
        if (!name)
            return false;
        temporaryPath = place_.folder + L'\\' + *name;
        // Its deletion shared with no one while it is open: a later change
        // sees a live writer. Readable: once renamed, it is the file that
        // other copies read.
        temporary =
            Handle(::CreateFileW(temporaryPath.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                 nullptr, CREATE_NEW, attributes, nullptr));
        if (!temporary && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (!temporary)
        return false;

    if (!writeAll(temporary.get(), contents) || !::FlushFileBuffers(temporary.get())) {
        deleteOnClose(temporary.get());
        return false;
    }
    bool renamed = false;
    switch (renameOver(temporary.get(), place_.full(), true)) {
    case Renamed::Done:
        renamed = true;
        break;
    case Renamed::Open:
        renamed = renameUnlocked(temporary.get());
        break;
    case Renamed::Failed:
        break;
    }
    if (!renamed) {
        deleteOnClose(temporary.get());
        return false;
    }
    created_ = false;
    return true;
}

bool LockedFile::renameUnlocked(HANDLE temporary) {
    // A file that we created stays: another copy may lock it from now on.
    created_ = false;
    file_.reset();
    const auto deadline = std::chrono::steady_clock::now() + ReplaceWait;
    for (;;) {
        switch (renameOver(temporary, place_.full(), false)) {
        case Renamed::Done:
            return true;
        case Renamed::Failed:
            return false;
        case Renamed::Open:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The locked file, or why not.
struct Opened {
    std::optional<LockedFile> file;
    UpdateStatus why = UpdateStatus::Refused;
};

// Opens the settings file for writing, creating it when missing, and locks
// it. Opening for writing and deleting is the permission check: a read-only
// file, one the user may not replace, or a missing one in a folder they may
// not write, stops here.
Opened openAndLock(const Place& place, std::chrono::steady_clock::time_point deadline) {
    const std::wstring path = place.full();
    constexpr DWORD Access = GENERIC_READ | GENERIC_WRITE | DELETE;
    for (;;) {
        bool created = false;
        Handle file(::CreateFileW(path.c_str(), Access, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        DWORD error = file ? ERROR_SUCCESS : ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            file = Handle(::CreateFileW(path.c_str(), Access, ShareAll, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
            created = bool(file);
            error = file ? ERROR_SUCCESS : ::GetLastError();
            if (error == ERROR_FILE_EXISTS && std::chrono::steady_clock::now() < deadline)
                continue; // another copy created it first
        }
        // Another program holds the file without sharing its replacement:
        // waited for as a lock is.
        if (error == ERROR_SHARING_VIOLATION) {
            if (std::chrono::steady_clock::now() >= deadline)
                return {std::nullopt, UpdateStatus::Busy};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (!file) {
            logRefusal(narrow(path) + ": cannot be opened for writing (error " +
                       std::to_string(error) + ")");
            return {};
        }
        if (!regular(file.get(), path, true))
            return {};
        switch (lockFile(file.get(), deadline)) {
        case Lock::Taken:
            break;
        case Lock::Busy:
            return {std::nullopt, UpdateStatus::Busy};
        case Lock::Failed:
            return {};
        }
        // Another copy replaced or removed the file while we waited: lock
        // the one that stands there now.
        if (!stillNamed(file.get(), path)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return {std::nullopt, UpdateStatus::Busy};
            continue;
        }
        return {LockedFile(place, std::move(file), created), UpdateStatus::Written};
    }
}

} // namespace

DecodedText ProfileFile::load() const {
    std::string contents;
    if (const std::optional<Place> place = locate(path_)) {
        const Handle file(::CreateFileW(place->full().c_str(), GENERIC_READ, ShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !regular(file.get(), place->full(), false) || !readAll(file.get(), contents))
            contents.clear();
    }
    return decodeFile(contents);
}

bool ProfileFile::makeFolder() const {
    const std::optional<Place> place = locate(path_);
    if (!place)
        return false;
    const std::wstring& folder = place->folder;
    if (folder.size() <= place->rootEnd)
        return isFolder(folder + L'\\'); // a drive's or a share's root
    // Each missing folder below the root, in turn; new ones take the access
    // list their parent hands down (the user's own, in the user's profile).
    for (std::size_t at = folder.find(L'\\', place->rootEnd + 1);;
         at = folder.find(L'\\', at + 1)) {
        const std::wstring part = folder.substr(0, at);
        if (!isFolder(part) && !::CreateDirectoryW(part.c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (at == std::wstring::npos)
            break;
    }
    return isFolder(folder);
}

UpdateStatus ProfileFile::update(const std::function<void(Profile&)>& edit,
                                 std::chrono::milliseconds lockWait) {
    const std::optional<Place> place = locate(path_);
    if (!place)
        return UpdateStatus::Refused;
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    for (;;) {
        // A living writer's temporary file is a rename to come, which waits
        // for every handle on the file to go: waited for as the lock is,
        // the file closed. It is open from its creation on, so looking
        // before the lock is safe; and again after, as it may have come
        // meanwhile.
        if (!removeDeadTemporaries(*place)) {
            Opened opened = openAndLock(*place, deadline);
            if (!opened.file)
                return opened.why;
            LockedFile& file = *opened.file;
            if (!removeDeadTemporaries(*place)) {
                std::string before;
                if (!readAll(file.handle(), before))
                    return UpdateStatus::Refused;
                return applyEdit(before, edit,
                                 [&file](std::string_view after) { return file.replace(after); });
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return UpdateStatus::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace inifile
