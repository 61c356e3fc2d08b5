// The settings file on disk: read whole in one go, and changed by one
// locked read-modify-write that replaces the file atomically.
//
// Every change takes an exclusive lock (flock) on the settings file itself,
// checks that the path still names the locked file (another copy may have
// replaced it meanwhile), reads it, applies all its edits in memory and
// replaces the file once: a temporary file in the same folder, flushed to
// disk, given the old file's mode, owner, group and extended attributes
// where the system allows, then renamed over it. A kill at any instant
// leaves the old file or the new one. Each temporary file is itself locked
// by its writer while it exists, so that the next change can tell the
// leftovers of dead writers and remove them. A file the user may not write
// is not written, and no temporary file is left behind.
#pragma once

#include "IniText.h"

#include <functional>
#include <string>

namespace ini {

// Outcome of reading a whole file.
enum class ReadStatus { Ok, Missing, Failed };
ReadStatus readFile(const std::string& path, std::string& contents);

// The settings file at one path. Nothing stays open between calls.
class ProfileFile {
  public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& FileName() const { return path_; }

    // The file's text (empty when the file is missing or unreadable).
    DecodedText load() const;

    // Runs `edit` on the file's current text, under the lock, and writes the
    // result back in the file's own encoding with one replacement (none
    // when nothing changed). False when the system refuses: the file is
    // then as it was.
    bool update(const std::function<void(Profile&)>& edit);

  private:
    std::string path_;
};

// One key at a time, each call a whole read or update of the file, as the
// private-profile functions work. Texts are the file's own bytes.
class IniFile {
  public:
    explicit IniFile(std::string path) : file_(std::move(path)) {}

    const std::string& FileName() const { return file_.FileName(); }

    // `fallback` when the file, the section or the key is missing; a key
    // present with an empty value gives "".
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;

    // False when the file cannot be read (other than missing) or replaced;
    // nothing is changed then.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

  private:
    ProfileFile file_;
};

} // namespace ini
