// The settings file on disk: read whole in one go, and changed by one
// locked read-modify-write that replaces the file atomically.
//
// Only a regular file of at most MaxFileSize bytes is read or written: a
// FIFO, a device, a folder or a larger file is one that cannot be read (the
// defaults) nor written (refused, left as it is). Files are opened without
// blocking and checked by what was opened, not by the path.
//
// The path is bytes, as the system names files, whatever their encoding.
// It is followed one name at a time, each folder checked on the descriptor
// through which the next name is then opened, so that nothing can change
// between the check and the use. Every folder from which the file or a link
// is reached must belong to the user or to root and be writable by no one
// else, by its mode or its POSIX access list (a group whose only member is
// the user counts as no one else; the list's mask is honoured). A
// sticky folder that others may write in (such as /tmp) is passed, but
// there only a link, folder or file of the user's or of the folder's owner
// counts (the kernel's fs.protected_symlinks and fs.protected_regular,
// applied whether the system has them on or not). Otherwise the file is one
// that can be neither read nor written, and no folder is made there.
//
// A link is followed at any level, for reading and for creating, when it
// belongs to the user or to root, or lies in a sticky shared folder as its
// rule allows. Beside the program (Trust::Program) the folders that its own
// path names are as trusted as the program, whoever may change them, since
// they could as well replace it: any link there is followed, and only a
// sticky shared folder keeps its rule. A link never names a file or folder
// to create: a dangling one is refused. A write through a link replaces its
// target and keeps the link.
//
// Every change takes an exclusive lock (flock) on the settings file itself,
// checks that the name still holds the locked file (another copy may have
// replaced it meanwhile), reads it, applies all its edits in memory and
// replaces the file once: a temporary file in the same folder, flushed to
// disk, given the old file's mode, owner, group and extended attributes
// where the system allows, then renamed over it. A kill at any instant
// leaves the old file or the new one. Each temporary file is itself locked
// by its writer while it exists, so that the next change can tell the
// leftovers of dead writers and remove them. A file the user may not write
// is not written, and no temporary file is left behind.
//
// On Windows (IniFileWindows.cpp) the path is UTF-8, as Qt encodes names
// there, and is taken whole by the system (GetFullPathNameW), then used in
// its \\?\ form, which MAX_PATH does not bound; device names and streams
// are refused. There are no owners and modes to check: the per-user folders
// (%APPDATA%) are the user's by their access lists, which the system
// enforces, so Trust changes nothing there, and new folders and files take
// the access list their folder hands down. Only a file on a disk is read,
// through links; a link or junction as the file's own name, and a
// read-only file, are not written. The lock is LockFileEx on one byte far
// past the end (a Windows lock keeps readers out of the bytes it covers),
// followed by the same check that the name still holds the locked file. A
// writer keeps its temporary file open without sharing its deletion, which
// is how the next change tells a living writer's from a dead one's. The
// replacement is a rename with POSIX semantics (Windows 10 1607 and later,
// on NTFS), which replaces the file while copies hold it open, the lock's
// holder included; where the system has none (FAT drives, older systems,
// Wine), the writer lets its handle and lock go just before a plain rename,
// tried until no copy holds the file. The next writer then finds the
// previous one's temporary file still held, waits for it as for the lock,
// the file closed, and so reads the new text.
#pragma once

#include "inifile/IniText.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace inifile {

// The largest settings file read or written. Ours holds about 400 bytes;
// the ten keys at the longest value a read returns come to about 10 KiB, and
// even a key per screen size ever used and sections added by hand stay far
// below 1 MiB. Past it the file is not one of ours, and bounding it bounds
// the memory (the parsed lines take some 100 bytes each, at worst one per
// byte) and the time of a start and a close.
inline constexpr std::size_t MaxFileSize = std::size_t(1) << 20;

// How long a change waits for another writer's lock. A competing copy holds
// it for one read and one write of a small file, milliseconds; a holder
// that keeps it longer is not a copy of ours, and the window must not stay
// frozen for it.
inline constexpr std::chrono::milliseconds LockWait{3000};

// Outcome of a change: written (or nothing to change), refused by the
// system or by the rules above, or the lock still held by another process
// when the wait ran out. The file is as it was unless Written.
enum class UpdateStatus { Written, Refused, Busy };

// Whose folders lead to the file: the user's (their configuration folder),
// or those of the program it lies beside.
enum class Trust { User, Program };

// The settings file at one path. Nothing stays open between calls.
class ProfileFile {
  public:
    explicit ProfileFile(std::string path, Trust trust = Trust::User)
        : path_(std::move(path)), trust_(trust) {}

    const std::string& FileName() const { return path_; }

    // The file's text (empty when the file is missing or cannot be read).
    DecodedText load() const;

    // Runs `edit` on the file's current text, under the lock (waiting for it
    // at most `lockWait`), and writes the result back in the file's own
    // encoding with one replacement (none when nothing changed).
    UpdateStatus update(const std::function<void(Profile&)>& edit,
                        std::chrono::milliseconds lockWait = LockWait);

    // Creates the missing folders that the path itself names above the
    // file, each private to the user (mode 0700, the XDG rule for a
    // configuration folder; on Windows, the access list of the folder
    // above), under the rules above. True when the file's folder exists and
    // passes them.
    bool makeFolder() const;

  private:
    std::string path_;
    Trust trust_;
};

// Where the file layer says why it refused a folder, a link or a file on the
// way to the settings file (a line of text); nothing is said until the
// program gives it a log.
void setRefusalLog(std::function<void(const std::string&)> log);

} // namespace inifile
