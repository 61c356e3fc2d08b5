// Any file and any sequence of reads and writes on it: nothing crashes,
// every write reads back as written, and a write changes no byte outside the
// line of its key (or the lines it adds).
#include "inifile/Cp1252.h"
#include "inifile/IniText.h"
#include "settings/SettingsSchema.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

// The store's section and keys, and a few names it never writes.
std::vector<std::string> knownNames() {
    std::vector<std::string> names = settings::savedNames("1024x768");
    names.insert(names.end(), {settings::kSection, "tform1", "", "S"});
    return names;
}

// Names as the store uses them: a read can only find back a name that is
// not blank at its ends and holds no '=', ']', ';' or line break.
std::string pickName(FuzzedDataProvider& data) {
    static const std::vector<std::string> Known = knownNames();
    if (data.ConsumeBool())
        return Known[data.ConsumeIntegralInRange<std::size_t>(0, Known.size() - 1)];
    static const char Letters[] = "abcXYZ_(0x9) .";
    std::string name;
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(1, 8);
    for (std::size_t i = 0; i < length; ++i)
        name += Letters[data.ConsumeIntegralInRange<std::size_t>(0, sizeof Letters - 2)];
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    return name;
}

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    std::string contents = data.ConsumeRandomLengthString(8192);

    // The code page round trip holds for any bytes.
    check(inifile::encodeCp1252(inifile::decodeCp1252(contents)) == contents);
    // So does the file encoding round trip (UTF-16LE files included).
    check(inifile::encodeFile(inifile::decodeFile(contents)) == contents);
    const std::string utf16 = "\xFF\xFE" + contents;
    check(inifile::encodeFile(inifile::decodeFile(utf16)) == utf16);

    // One profile edited step by step gives the bytes that the same edits,
    // each on the text written by the one before, give.
    inifile::Profile profile(contents);

    const int steps = data.ConsumeIntegralInRange(0, 12);
    for (int step = 0; step < steps && data.remaining_bytes() > 0; ++step) {
        const std::string section = pickName(data);
        const std::string key = pickName(data);
        if (!data.ConsumeBool()) {
            if (const auto value = inifile::findValue(contents, section, key))
                (void)inifile::parseInteger(inifile::readableValue(*value));
            continue;
        }
        const std::string value = data.ConsumeRandomLengthString(1100);
        const std::string before = contents;
        contents = inifile::setValue(before, section, key, value);
        profile.set(section, key, value);
        check(profile.text() == contents);

        // Reads back as written (line breaks and NULs become blanks).
        std::string expected = value;
        for (char& c : expected)
            if (isBreak(c) || c == '\0')
                c = ' ';
        const auto found = inifile::findValue(contents, section, key);
        check(found.has_value());
        check(inifile::readableValue(*found) == inifile::readableValue(expected));

        // Outside a common head and tail, the old bytes removed lie within
        // one line, its line break at most at their end.
        std::size_t head = 0;
        while (head < before.size() && head < contents.size() && before[head] == contents[head])
            ++head;
        std::size_t tail = 0;
        while (tail < before.size() - head && tail < contents.size() - head &&
               before[before.size() - 1 - tail] == contents[contents.size() - 1 - tail])
            ++tail;
        const std::string removed = before.substr(head, before.size() - head - tail);
        std::size_t body = removed.size();
        while (body > 0 && isBreak(removed[body - 1]))
            --body;
        check(removed.size() - body <= 2);
        for (std::size_t i = 0; i < body; ++i)
            check(!isBreak(removed[i]));
    }
    return 0;
}
