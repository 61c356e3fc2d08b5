// The edit of the settings file and its temporary names, shared by the
// POSIX and the Windows layers.
#include "inifile/ProfileUpdate.h"

#include <atomic>

namespace inifile {

namespace {
// Carries out one change of the settings bytes: applyEdit decodes them, lets a callback edit the
// parsed profile, encodes the result and hands it to a second callback for storing. Temporary
// names are built and recognised through one shared prefix. The refusal log is a function-local
// static, empty until set, and logging does nothing while it is empty.
std::function<void(const std::string&)>& refusalLog() {
    static std::function<void(const std::string&)> log;
    return log;
}
} // namespace

void setRefusalLog(std::function<void(const std::string&)> log) {
    refusalLog() = std::move(log);
}

void logRefusal(const std::string& why) {
    if (refusalLog())
        refusalLog()(why);
}

UpdateStatus applyEdit(std::string_view before, const std::function<void(Profile&)>& edit,
                       const std::function<bool(std::string_view)>& replace) {
    DecodedText decoded = decodeFile(before);
    Profile profile(decoded.text);
    edit(profile);
    decoded.text = profile.text();
    const std::string after = encodeFile(decoded);
    // An edit without effect counts as written, and `replace` is not called.
    if (after == before)
        return UpdateStatus::Written;
    if (after.size() > MaxFileSize || !replace(after))
        return UpdateStatus::Refused;
    return UpdateStatus::Written;
}

std::string temporaryPrefix(const std::string& name) {
    return "." + name + ".tmp";
}

bool isTemporaryOf(std::string_view entry, const std::string& prefix) {
    if (!entry.starts_with(prefix) || entry.size() == prefix.size())
        return false;
    for (char c : entry.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

std::string temporaryName(const std::string& name, unsigned long pid) {
    // Atomic, so threads asking at the same time get different numbers; the pid keeps processes
    // apart.
    static std::atomic<unsigned> counter{0};
    return temporaryPrefix(name) + std::to_string(pid) + "-" + std::to_string(counter++);
}

} // namespace inifile
