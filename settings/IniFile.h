// INI files with the rules of the Windows private-profile functions, on raw
// bytes: the text functions work on a file's contents in memory, IniFile
// reads and writes one key at a time on disk.
//
// Reading: section and key names match without regard to ASCII case; the
// first matching section and, in it, the first matching key count. A line
// whose first non-blank byte is ';' is a comment. Blanks (space, tab) around
// a key and inside the brackets of a section name are ignored. The value is
// the text after the first '=', trimmed of blanks, then one enclosing pair
// of the same quote (double or single) removed. Lines end in CR LF, LF or CR.
// A UTF-8 byte-order mark at the start of the file is skipped.
//
// Writing: a key's line is replaced where it stands, keeping the file's own
// spelling of the key; a new key goes right after the last key line of its
// section (after the section line when it has none); a missing section is
// added at the end. Every other byte stays as it was. Written lines end in
// CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// Longest value a read returns: the Windows reading buffer holds 1024 bytes
// with the terminator.
inline constexpr std::size_t MaxValueLength = 1023;

// The value of `key` in `section`, untrimmed in length, or nothing when the
// section or the key is missing.
std::optional<std::string> findValue(std::string_view contents, std::string_view section,
                                     std::string_view key);

// The contents with `key` set to `value` (made storable first).
std::string setValue(std::string_view contents, std::string_view section, std::string_view key,
                     std::string_view value);

// What a write puts after the '=' so that a read gives `value` back: a value
// is one line, so CR, LF and NUL become blanks; a value that a read would
// trim or unquote is wrapped in double quotes.
std::string storableValue(std::string_view value);

// What a read of `value` (as found by findValue) returns: cut at a NUL byte
// as a C string would be, then to MaxValueLength bytes.
std::string readableValue(std::string_view value);

// Decimal with an optional sign, or "0x"/"0X" and up to eight hex digits
// (taken as a 32-bit pattern); the whole text must be the number and fit in
// 32 bits. Anything else gives nothing.
std::optional<std::int32_t> parseInteger(std::string_view text);

// Whether the contents begin with a UTF-8 byte-order mark.
bool hasUtf8Bom(std::string_view contents);

// Outcome of reading a whole file.
enum class ReadStatus { Ok, Missing, Failed };
ReadStatus readFile(const std::string& path, std::string& contents);

// Replaces the file's contents atomically: a temporary file in the same
// folder, flushed to disk, then renamed over the old one, keeping its
// permissions and owner. A symbolic link is followed and its target
// replaced. Returns false when the system refuses; the old file is then
// untouched.
bool replaceFile(const std::string& path, std::string_view contents);

// One settings file, opened afresh by every call as the private-profile
// functions do: no state is kept between calls.
class IniFile {
  public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& FileName() const { return path_; }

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

    // Whether the file starts with a UTF-8 byte-order mark (its texts are
    // then UTF-8 rather than Windows-1252).
    bool IsUtf8() const;

  private:
    std::string path_;
};

} // namespace ini
