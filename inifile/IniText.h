// INI text with the rules of the Windows private-profile functions, parsed
// once and edited in memory; and the file encodings those functions accept.
//
// Reading: section and key names match without regard to ASCII case; the
// first matching section and, in it, the first matching key count. A line
// whose first non-blank byte is ';' is a comment. A line whose first
// non-blank byte is '[' names a section: the text up to ']', or to the end
// of the line when there is none. Blanks (space, tab) around a key and
// inside the brackets of a section name are ignored. The value is the text
// after the first '=', trimmed of blanks, then one enclosing pair of the
// same quote (double or single) removed. Lines end in CR LF, LF or CR. A
// UTF-8 byte-order mark at the start of the text is skipped.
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
#include <vector>

namespace inifile {

// Longest value a read returns: the Windows reading buffer holds 1024 bytes
// with the terminator.
inline constexpr std::size_t MaxValueLength = 1023;

// A whole INI text, split into lines once; reads and writes work on the
// lines, and text() gives the bytes back.
class Profile {
  public:
    explicit Profile(std::string_view text = {});

    // The value of `key` in `section` as found (unquoted, not yet cut), or
    // nothing when the section or the key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // What a private-profile read returns: the value cut as readableValue
    // does, or nothing when missing.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    // Sets `key` to `value` (made storable first).
    void set(std::string_view section, std::string_view key, std::string_view value);

    std::string text() const;
    // Whether the text is UTF-8: it begins with a UTF-8 mark.
    bool unicode() const { return !bom_.empty(); }

  private:
    enum class Kind { Other, Comment, Section, Key };
    struct Line {
        std::string text;      // without its line break
        std::string lineBreak; // empty for a last line without one
        Kind kind = Kind::Other;
        std::size_t nameAt = 0, nameLength = 0; // section or key name, trimmed
        std::size_t valueAt = 0;                // for a key line: after the '='
        std::string_view name() const { return std::string_view(text).substr(nameAt, nameLength); }
    };
    static Line classify(std::string text, std::string lineBreak);
    std::size_t findSection(std::string_view section) const;

    std::string bom_;
    std::vector<Line> lines_;
};

// One-shot forms of Profile's operations on a text.
std::optional<std::string> findValue(std::string_view contents, std::string_view section,
                                     std::string_view key);
std::string setValue(std::string_view contents, std::string_view section, std::string_view key,
                     std::string_view value);

// The blanks of the INI rules: spaces and tabs removed from both ends, any
// other byte kept (a CR, a NUL, a no-break space).
std::string_view trimSpacesAndTabs(std::string_view text);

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

// How a file's bytes hold its text: 8-bit in the code page, UTF-8 after a
// UTF-8 mark, or UTF-16LE after an FF FE mark (as Windows editors and the
// private-profile functions write Unicode files).
enum class Encoding { CodePage, Utf8, Utf16Le };

// A file's text as the rules above read it: 8-bit or UTF-8 bytes. A UTF-16LE
// file becomes UTF-8 behind a UTF-8 mark (unpaired surrogates kept in the
// same three-byte form), and an odd last byte is kept aside, so that
// encoding it again gives the same bytes.
struct DecodedText {
    Encoding encoding = Encoding::CodePage;
    std::string text;
    std::string oddByte;
    // Whether the text's own values are UTF-8 rather than code page bytes.
    bool unicode() const { return encoding != Encoding::CodePage; }
};
DecodedText decodeFile(std::string_view bytes);
std::string encodeFile(const DecodedText& decoded);

} // namespace inifile
