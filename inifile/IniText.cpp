// The private-profile rules on a text in memory, and the file encodings.
#include "inifile/IniText.h"

#include <climits>

namespace inifile {

namespace {

// Parses INI text into classified lines, looks up and edits keys on those lines, and joins them
// back into bytes. Reads and writes both go through one section search and one name comparison, so
// they agree on which line a key means. Around this sit the value rules, which quote on writing
// what reading would strip, and the file encodings. UTF-16LE input is turned into marked UTF-8
// before parsing and turned back afterwards, so the line code works on bytes in which ASCII
// characters stand for themselves.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view LineBreak = "\r\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The size check keeps a lone quote character from counting as both the opening and the closing
// one.
bool isEnclosedInQuotes(std::string_view text) {
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
           text.back() == text.front();
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Bytes outside A to Z are compared exactly, so accented letters that differ in case are different
// names, in whatever encoding the text has.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// Calls add(text, lineBreak) for each line of `text`.
template <typename Add> void forEachLine(std::string_view text, Add add) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t breakAt = text.find_first_of("\r\n", pos);
        const std::size_t contentEnd = breakAt == std::string_view::npos ? text.size() : breakAt;
        std::size_t end = contentEnd;
        // CR LF is taken as one break, a lone CR or LF as another. "a\r\n\nb" gives "a" with CR
        // LF, an empty line with LF, and "b" with no break. A break at the very end of the text
        // adds no empty line after it.
        if (end < text.size())
            end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        add(text.substr(pos, contentEnd - pos), text.substr(contentEnd, end - contentEnd));
        pos = end;
    }
}

} // namespace

std::string_view trimSpacesAndTabs(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ---------------------------------------------------------------------------
// Profile

Profile::Line Profile::classify(std::string text, std::string lineBreak) {
    Line line;
    line.text = std::move(text);
    line.lineBreak = std::move(lineBreak);
    const std::string_view all = line.text;
    std::size_t at = 0;
    while (at < all.size() && isBlank(all[at]))
        ++at;
    if (at == all.size())
        return line;
    // Names are stored as offsets into the line's own text, not as views, because a Line is moved
    // and copied within the vector and a view could then point at an old buffer. For " [ Main ]"
    // the range is 2 to 8, and trimming gives nameAt 3 and nameLength 4.
    const auto setName = [&line, all](std::size_t from, std::size_t to) {
        const std::string_view name = trimSpacesAndTabs(all.substr(from, to - from));
        line.nameAt = std::size_t(name.data() - all.data());
        line.nameLength = name.size();
    };
    if (all[at] == ';') {
        line.kind = Kind::Comment;
    } else if (all[at] == '[') {
        // Without its closing bracket the section name runs to the end of
        // the line, as Windows reads it.
        const std::size_t close = all.find(']', at);
        line.kind = Kind::Section;
        setName(at + 1, close == std::string_view::npos ? all.size() : close);
    } else if (const std::size_t equals = all.find('=', at); equals != std::string_view::npos) {
        line.kind = Kind::Key;
        setName(at, equals);
        line.valueAt = equals + 1;
    }
    return line;
}

Profile::Profile(std::string_view text) {
    // The mark is held apart from the lines; left in place it would be the first bytes of line
    // one, and a '[' or ';' there would not be recognised.
    if (hasUtf8Bom(text)) {
        bom_ = Utf8Bom;
        text.remove_prefix(Utf8Bom.size());
    }
    forEachLine(text, [this](std::string_view content, std::string_view lineBreak) {
        lines_.push_back(classify(std::string(content), std::string(lineBreak)));
    });
}

std::string Profile::text() const {
    std::size_t size = bom_.size();
    for (const Line& line : lines_)
        size += line.text.size() + line.lineBreak.size();
    std::string out;
    out.reserve(size);
    out.append(bom_);
    for (const Line& line : lines_)
        out.append(line.text).append(line.lineBreak);
    return out;
}

// Returns lines_.size() when no section matches. Callers rely on that: find then starts past the
// end and its loop does not run, and set takes it as the sign to add the section.
std::size_t Profile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name(), section))
            return i;
    return lines_.size();
}

std::optional<std::string> Profile::find(std::string_view section, std::string_view key) const {
    for (std::size_t i = findSection(section) + 1; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        // The search ends at the next section line, so a later section of the same name is not
        // consulted even when the key is missing here.
        if (line.kind == Kind::Section)
            break;
        if (line.kind != Kind::Key || !sameName(line.name(), key))
            continue;
        std::string_view value =
            trimSpacesAndTabs(std::string_view(line.text).substr(line.valueAt));
        // Trimming comes first, so blanks outside the quotes go and blanks inside stay: `= " a " `
        // gives " a " with its blanks. One pair is removed, so `""a""` gives `"a"`.
        if (isEnclosedInQuotes(value))
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::string> Profile::read(std::string_view section, std::string_view key) const {
    std::optional<std::string> value = find(section, key);
    if (value)
        value = readableValue(*value);
    return value;
}

void Profile::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string stored = storableValue(value);
    // New lines are split and classified as a later reading of the text
    // would, whatever bytes the names hold.
    const auto insert = [this](std::size_t at, const std::string& text) {
        std::vector<Line> added;
        forEachLine(text, [&added](std::string_view content, std::string_view lineBreak) {
            added.push_back(classify(std::string(content), std::string(lineBreak)));
        });
        lines_.insert(lines_.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    };

    const std::size_t header = findSection(section);
    if (header == lines_.size()) {
        // The new section line must start a line of its own. An unterminated last line gets its
        // break here, and a text holding nothing but a mark gets an empty first line, so the
        // section follows on the second.
        if (!lines_.empty() && lines_.back().lineBreak.empty())
            lines_.back().lineBreak = LineBreak;
        else if (lines_.empty() && !bom_.empty())
            lines_.push_back(classify({}, std::string(LineBreak)));
        insert(lines_.size(), "[" + std::string(section) + "]" + std::string(LineBreak) +
                                  std::string(key) + "=" + stored + std::string(LineBreak));
        return;
    }

    // Starting at the section line makes a section without keys take its first key directly below
    // it. Otherwise blank lines and comments after the last key stay below the new one: in "[A]",
    // "x=1", "", "[B]" a new key lands between "x=1" and the empty line.
    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind != Kind::Key)
            continue;
        if (sameName(line.name(), key)) {
            // The name has to be copied before the erase, which destroys the line that the view
            // and the reference point into. Inserting at the same index then puts the new line in
            // the old one's place.
            const std::string name(line.name());
            lines_.erase(lines_.begin() + std::ptrdiff_t(i));
            insert(i, name + "=" + stored + std::string(LineBreak));
            return;
        }
        lastKey = i;
    }
    // Without a break here, adding y=2 after a final "x=1" would give the single line "x=1y=2".
    if (lines_[lastKey].lineBreak.empty())
        lines_[lastKey].lineBreak = LineBreak; // the last line of the file had none
    insert(lastKey + 1, std::string(key) + "=" + stored + std::string(LineBreak));
}

// ---------------------------------------------------------------------------
// Values

bool hasUtf8Bom(std::string_view contents) {
    return contents.starts_with(Utf8Bom);
}

std::optional<std::string> findValue(std::string_view contents, std::string_view section,
                                     std::string_view key) {
    return Profile(contents).find(section, key);
}

std::string setValue(std::string_view contents, std::string_view section, std::string_view key,
                     std::string_view value) {
    Profile profile(contents);
    profile.set(section, key, value);
    return profile.text();
}

std::string storableValue(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    // This test runs after the replacement above, so a blank made from a final line break is
    // protected too: "a\n" becomes "a " and is stored as `"a "`. A value already in quotes gets a
    // second pair, of which a read removes the outer one.
    if (!out.empty() && (isBlank(out.front()) || isBlank(out.back()) || isEnclosedInQuotes(out)))
        out = '"' + out + '"';
    return out;
}

std::string readableValue(std::string_view value) {
    const std::size_t nul = value.find('\0');
    if (nul != std::string_view::npos)
        value = value.substr(0, nul);
    return std::string(value.substr(0, MaxValueLength));
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    // A bare "0x" is too short for this branch and fails below at the 'x'. A signed "-0x10" fails
    // there as well, since the prefix is looked for before the sign.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint64_t value = 0;
        for (char c : text.substr(2)) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + std::uint64_t(digit);
            // Checking after each digit keeps the 64-bit accumulator from overflowing on long
            // input. The conversion below keeps the bit pattern, so "0xFFFFFFFF" gives -1.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        return std::int32_t(std::uint32_t(value));
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // One more than INT32_MAX is let through because the sign is not applied yet:
        // "-2147483648" is valid, while "2147483648" is turned down by the range check after the
        // loop.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return std::int32_t(value);
}

// ---------------------------------------------------------------------------
// Encodings

namespace {

// The lead byte carries the top bits and each following byte six more: 0xE9 becomes C3 A9, and
// 0x20AC becomes E2 82 AC. Surrogate values are not refused, which decodeFile relies on.
void appendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out.push_back(char(point));
    } else if (point < 0x800) {
        out.push_back(char(0xC0 | (point >> 6)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(char(0xE0 | (point >> 12)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (point >> 18)));
        out.push_back(char(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    }
}

// `unit` must fit in 16 bits; callers split larger code points into two surrogates first.
void appendUtf16Le(std::string& out, std::uint32_t unit) {
    out.push_back(char(unit & 0xFF));
    out.push_back(char(unit >> 8));
}

bool isContinuation(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

} // namespace

DecodedText decodeFile(std::string_view bytes) {
    DecodedText decoded;
    if (!bytes.starts_with(Utf16LeBom)) {
        decoded.encoding = hasUtf8Bom(bytes) ? Encoding::Utf8 : Encoding::CodePage;
        decoded.text = bytes;
        return decoded;
    }
    decoded.encoding = Encoding::Utf16Le;
    bytes.remove_prefix(Utf16LeBom.size());
    // With the odd byte set aside the length is even, so unitAt can read two bytes at every step
    // of the loop.
    if (bytes.size() % 2) {
        decoded.oddByte = bytes.substr(bytes.size() - 1);
        bytes.remove_suffix(1);
    }
    std::string& text = decoded.text;
    // A 16-bit unit takes at most three UTF-8 bytes, and a surrogate pair takes four for its two
    // units, so this space is enough.
    text.reserve(Utf8Bom.size() + bytes.size() * 3 / 2);
    text.append(Utf8Bom);
    const auto unitAt = [bytes](std::size_t i) {
        return std::uint32_t(static_cast<unsigned char>(bytes[i])) |
               std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                // of two, with the loop's own, passes over both units.
                appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(text, unit); // an unpaired surrogate too, in three bytes
    }
    return decoded;
}

std::string encodeFile(const DecodedText& decoded) {
    if (decoded.encoding != Encoding::Utf16Le)
        return decoded.text;
    std::string_view text = decoded.text;
    if (hasUtf8Bom(text))
        text.remove_prefix(Utf8Bom.size());
    std::string out;
    out.reserve(Utf16LeBom.size() + text.size() * 2 + decoded.oddByte.size());
    out.append(Utf16LeBom);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
        // A sequence cut off by the end of the text fails here too, as isContinuation checks the
        // bounds. Setting length to 0 also ends this loop.
        for (std::size_t k = 1; k < length; ++k)
            if (!isContinuation(text, i + k))
                length = 0;
        if (length == 0) {
            appendUtf16Le(out, 0xFFFD); // not UTF-8: no text of ours gives it
            // Moving on by one byte lets decoding resume at the next valid lead byte; E2 82 at the
            // end of the text gives two replacement units.
            ++i;
            continue;
        }
        std::uint32_t point = length == 1   ? lead
                              : length == 2 ? lead & 0x1F
                              : length == 3 ? lead & 0x0F
                                            : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // 0x1F600 less 0x10000 is 0xF600, whose top ten bits give D83D and low ten DE00. Smaller
        // points, including surrogates kept in three bytes, go out as one unit, which restores an
        // unpaired surrogate as it was.
        if (point >= 0x10000 && point < 0x110000) {
            appendUtf16Le(out, 0xD800 + ((point - 0x10000) >> 10));
            appendUtf16Le(out, 0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            appendUtf16Le(out, point < 0x110000 ? point & 0xFFFF : 0xFFFD);
        }
        i += length;
    }
    out.append(decoded.oddByte);
    return out;
}

} // namespace inifile
