// The settings schema against the copies that cannot include it: the key
// list of the end-to-end tests, written in Python.
#include "settings/SettingsSchema.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quoted strings of the Python list assigned to `name`.
std::vector<std::string> pythonList(const std::string& text, const std::string& name) {
    std::smatch list;
    if (!std::regex_search(text, list, std::regex("\n" + name + R"( = \[([^\]]*)\])")))
        return {};
    std::vector<std::string> items;
    const std::string body = list[1];
    const std::regex quoted(R"re("([^"]*)")re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), quoted);
         it != std::sregex_iterator(); ++it)
        items.push_back((*it)[1]);
    return items;
}

TEST(SettingsSchema, EndToEndKeyListIsTheSchemasOnTheirScreen) {
    // The end-to-end tests' display is 1024x768.
    const std::string program = fileText(ZOLVAR_SOURCE_DIR "/tests/e2e/program.py");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(pythonList(program, "KEYS"), settings::savedNames("1024x768"));
}

TEST(SettingsSchema, EveryKeyIsNamedOnceAndPlacementComesFirst) {
    const std::vector<std::string> names = settings::savedNames("1x1");
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]);
    // A save writes the placement keys first: the file's order.
    bool texts = false;
    for (const settings::SettingKey* key : settings::kKeys) {
        texts = texts || key->role == settings::SettingKey::Text;
        EXPECT_EQ(key->role == settings::SettingKey::Text, texts) << key->name;
        // A text with no source text would stand empty in a new file.
        if (key->role == settings::SettingKey::Text) {
            EXPECT_NE(key->defaultValue, nullptr) << key->name;
        }
    }
}

} // namespace
