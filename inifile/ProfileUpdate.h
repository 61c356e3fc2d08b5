// What a change of the settings file does on every system: the edit of its
// text, and the names of the temporary files that replace it.
#pragma once

#include "inifile/IniFile.h"

#include <functional>
#include <string>
#include <string_view>

namespace inifile {

// Says why a path was refused, to the log the program gave (setRefusalLog).
void logRefusal(const std::string& why);

// The locked file's bytes `before`, decoded, edited and encoded back in
// their own encoding, then handed to `replace` unless no byte changed. A
// result past MaxFileSize is refused: never a file that the next start would
// refuse to read.
UpdateStatus applyEdit(std::string_view before, const std::function<void(Profile&)>& edit,
                       const std::function<bool(std::string_view)>& replace);

// Temporary files are ".<name>.tmp<pid>-<n>": the name alone tells them from
// any other file of the folder.
std::string temporaryPrefix(const std::string& name);
bool isTemporaryOf(std::string_view entry, const std::string& prefix);
// A fresh temporary name for the settings file `name`, of process `pid`.
std::string temporaryName(const std::string& name, unsigned long pid);

} // namespace inifile
