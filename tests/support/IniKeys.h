// One key at a time, each call a whole read or update of the settings file,
// as the classic private-profile functions work: the tests' way to look at
// and change a file. Texts are the file's own bytes.
#pragma once

#include "inifile/IniFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace inifile {

class IniFile {
  public:
    explicit IniFile(std::string path) : file_(std::move(path)) {}

    const std::string& FileName() const { return file_.FileName(); }

    // `fallback` when the file, the section or the key is missing; a key
    // present with an empty value gives "".
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
        const DecodedText decoded = file_.load();
        return Profile(decoded.text).read(section, key).value_or(std::string(fallback));
    }
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const {
        return parseInteger(ReadString(section, key, {})).value_or(fallback);
    }

    // False when the file cannot be read (other than missing) or replaced;
    // nothing is changed then.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) {
        return file_.update([&](Profile& profile) { profile.set(section, key, value); }) ==
               UpdateStatus::Written;
    }
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
        return WriteString(section, key, std::to_string(value));
    }

  private:
    ProfileFile file_;
};

} // namespace inifile
