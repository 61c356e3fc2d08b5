#include "IniFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ini {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view LineBreak = "\r\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isEnclosedInQuotes(std::string_view text) {
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
           text.back() == text.front();
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

enum class Kind { Other, Comment, Section, Key };

// One line of the file: [start, contentEnd) is its text, [contentEnd, end)
// its line break (empty for a last line without one).
struct Line {
    std::size_t start = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // for a key line: the raw text after '='
};

Line classify(std::string_view contents, std::size_t start, std::size_t contentEnd,
              std::size_t end) {
    Line line{start, contentEnd, end, Kind::Other, {}, {}};
    std::string_view text = contents.substr(start, contentEnd - start);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (text.empty())
        return line;
    if (text.front() == ';') {
        line.kind = Kind::Comment;
    } else if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = trimBlanks(text.substr(1, close - 1));
        }
    } else {
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos) {
            line.kind = Kind::Key;
            line.name = trimBlanks(text.substr(0, equals));
            line.value = text.substr(equals + 1);
        }
    }
    return line;
}

std::vector<Line> splitLines(std::string_view contents) {
    std::vector<Line> lines;
    std::size_t pos = hasUtf8Bom(contents) ? Utf8Bom.size() : 0;
    while (pos < contents.size()) {
        std::size_t breakAt = contents.find_first_of("\r\n", pos);
        std::size_t contentEnd = breakAt == std::string_view::npos ? contents.size() : breakAt;
        std::size_t end = contentEnd;
        if (end < contents.size()) {
            if (contents[end] == '\r' && end + 1 < contents.size() && contents[end + 1] == '\n')
                end += 2;
            else
                end += 1;
        }
        lines.push_back(classify(contents, pos, contentEnd, end));
        pos = end;
    }
    return lines;
}

// Index of the first section line named `section`, or lines.size().
std::size_t findSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Kind::Section && sameName(lines[i].name, section))
            return i;
    return lines.size();
}

} // namespace

bool hasUtf8Bom(std::string_view contents) {
    return contents.starts_with(Utf8Bom);
}

std::optional<std::string> findValue(std::string_view contents, std::string_view section,
                                     std::string_view key) {
    const std::vector<Line> lines = splitLines(contents);
    for (std::size_t i = findSection(lines, section) + 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind != Kind::Key || !sameName(line.name, key))
            continue;
        std::string_view value = trimBlanks(line.value);
        if (isEnclosedInQuotes(value))
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

std::string storableValue(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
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

std::string setValue(std::string_view contents, std::string_view section, std::string_view key,
                     std::string_view value) {
    const std::string stored = storableValue(value);
    const std::vector<Line> lines = splitLines(contents);
    const std::size_t header = findSection(lines, section);

    std::string out;
    out.reserve(contents.size() + section.size() + key.size() + stored.size() + 8);

    if (header == lines.size()) {
        out.append(contents);
        if (!out.empty() && out.back() != '\r' && out.back() != '\n')
            out.append(LineBreak);
        out.append("[").append(section).append("]").append(LineBreak);
        out.append(key).append("=").append(stored).append(LineBreak);
        return out;
    }

    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind != Kind::Key)
            continue;
        if (sameName(line.name, key)) {
            out.append(contents.substr(0, line.start));
            out.append(line.name).append("=").append(stored).append(LineBreak);
            out.append(contents.substr(line.end));
            return out;
        }
        lastKey = i;
    }

    const Line& after = lines[lastKey];
    out.append(contents.substr(0, after.end));
    if (after.end == after.contentEnd)
        out.append(LineBreak); // the last line of the file had no line break
    out.append(key).append("=").append(stored).append(LineBreak);
    out.append(contents.substr(after.end));
    return out;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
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
// Files

namespace {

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

std::string temporaryName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return folder + "/." + name + ".tmp" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(ticks & 0xFFFFFF);
}

} // namespace

ReadStatus readFile(const std::string& path, std::string& contents) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            contents.clear();
            return ReadStatus::Failed;
        }
        if (got == 0)
            break;
        contents.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool replaceFile(const std::string& path, std::string_view contents) {
    const std::string target = resolveLinks(path);
    const std::string folder = folderOf(target);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return false;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(folder, nameOf(target));
        // A new file gets the usual 0666 less the umask; an old file's mode
        // is copied below.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = writeAll(fd, contents);
    if (ok && exists) {
        // The owner first: changing it may clear set-id bits of the mode.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: the file stays ours, as any rewrite would.
        }
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ---------------------------------------------------------------------------
// IniFile

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    std::string contents;
    if (readFile(path_, contents) != ReadStatus::Ok)
        return std::string(fallback);
    const std::optional<std::string> value = findValue(contents, section, key);
    return value ? readableValue(*value) : std::string(fallback);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    return parseInteger(ReadString(section, key, {})).value_or(fallback);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string contents;
    // A file that exists but cannot be read must not be replaced by one that
    // holds only this key.
    if (readFile(path_, contents) == ReadStatus::Failed)
        return false;
    return replaceFile(path_, setValue(contents, section, key, value));
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::IsUtf8() const {
    std::string contents;
    return readFile(path_, contents) == ReadStatus::Ok && hasUtf8Bom(contents);
}

} // namespace ini
