// Windows-1252: one table of the bytes 0x80 to 0x9F, used both ways.
#include "inifile/Cp1252.h"

namespace inifile {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char32_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::u32string decodeCp1252(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        text.push_back(byte >= 0x80 && byte <= 0x9F ? High[byte - 0x80] : char32_t(byte));
    }
    return text;
}

namespace {

// The byte of a character, or -1 when the code page has none.
int byteOf(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    for (int i = 0; i < 32; ++i)
        if (High[i] == ch)
            return 0x80 + i;
    return -1;
}

} // namespace

std::string encodeCp1252(std::u32string_view text, char replacement) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t ch : text) {
        const int byte = byteOf(ch);
        bytes.push_back(byte < 0 ? replacement : static_cast<char>(byte));
    }
    return bytes;
}

bool inCp1252(char32_t character) {
    return byteOf(character) >= 0;
}

bool storableCharacter(char32_t character) {
    return character != U'\0' && character != U'\r' && character != U'\n' && inCp1252(character);
}

} // namespace inifile
