// Windows-1252, the code page of the settings file, to and from Unicode.
#pragma once

#include <string>
#include <string_view>

namespace inifile {

// Every byte decodes: the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same value,
// as Windows itself does, so that any file's bytes survive a read and a
// write.
std::u32string decodeCp1252(std::string_view bytes);

// A character that Windows-1252 cannot hold is written as `replacement`
// ('?', the Windows default character): the file stays a valid
// Windows-1252 file instead of getting bytes of another encoding.
std::string encodeCp1252(std::u32string_view text, char replacement = '?');

// Whether Windows-1252 has a byte for the character (every byte's character
// above, the five C1 controls included).
bool inCp1252(char32_t character);

// Whether the character can be stored in a settings value and read back:
// the code page has it, and it is no NUL or line break, which would end the
// value's line.
bool storableCharacter(char32_t character);

} // namespace inifile
