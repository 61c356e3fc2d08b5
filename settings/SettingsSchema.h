// The settings file's keys as one table: each key's name, type, default and
// bounds, and whether it keeps the window's placement or one of its texts, in
// the order a save writes them. The store, the benchmarks, the fuzzer and the
// end-to-end tests all take the keys from here.
#pragma once

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The one section of the file, named after the main window's class.
inline constexpr char kSection[] = "TForm1";
// The translation context of the default texts below (the main window's).
inline constexpr char kTextContext[] = "TForm1";

struct SettingKey {
    enum Role {
        // Where the window stands; the store computes these itself.
        Placement,
        // A text of the window, read from and put back into its control.
        Text,
    };
    enum Type {
        Integer,
        // Four integers separated by commas, as "left,top,right,bottom".
        Integers,
        // A date as its field shows it, "jj/mm/aaaa".
        Date,
        String,
    };

    const char* name;
    Role role;
    Type type;
    // Also kept under "name(WxH)" for the primary screen's size, written
    // just before the plain key and read before it.
    bool screenSized = false;
    // Written at each save, never read back.
    bool writeOnly = false;
    // What stands when the file holds no value: a text's source text (to be
    // translated in kTextContext by the caller), or null when the window's
    // current value stands.
    const char* defaultValue = nullptr;
    // The bounds a read integer is brought within (both 0: none).
    int least = 0;
    int most = 0;

    bool bounded() const { return least != most; }
};

// A stored place farther than this from the origin is off every screen (X11
// places windows with 16-bit coordinates), and brought this near it stays
// off them: the rule that brings it back then works on rectangles whose
// edges all fit an int, whatever the file holds.
inline constexpr int kFarthestPlace = 1 << 24;

namespace keys {
inline constexpr SettingKey Flags{
    .name = "Flags", .role = SettingKey::Placement, .type = SettingKey::Integer};
// A Windows show command; a value outside these bounds changes nothing.
inline constexpr SettingKey ShowCmd{.name = "ShowCmd",
                                    .role = SettingKey::Placement,
                                    .type = SettingKey::Integer,
                                    .defaultValue = "0",
                                    .least = 0,
                                    .most = 11};
inline constexpr SettingKey MinMaxPos{.name = "MinMaxPos",
                                      .role = SettingKey::Placement,
                                      .type = SettingKey::Integers,
                                      .screenSized = true};
inline constexpr SettingKey NormPos{.name = "NormPos",
                                    .role = SettingKey::Placement,
                                    .type = SettingKey::Integers,
                                    .screenSized = true,
                                    .least = -kFarthestPlace,
                                    .most = kFarthestPlace};
// "1" when written as the window is destroyed, "0" otherwise.
inline constexpr SettingKey Visible{.name = "Visible",
                                    .role = SettingKey::Placement,
                                    .type = SettingKey::Integer,
                                    .writeOnly = true};
// The texts' names are those of files already written: a new name would
// lose the user's texts.
inline constexpr SettingKey TargetDate{.name = "MsqDepart_Text",
                                       .role = SettingKey::Text,
                                       .type = SettingKey::Date,
                                       .defaultValue = "01/04/2001"};
inline constexpr SettingKey DateLabel{
    .name = "Label3_Caption",
    .role = SettingKey::Text,
    .type = SettingKey::String,
    .defaultValue = QT_TRANSLATE_NOOP("TForm1", "Date prévue pour la Retraite :")};
inline constexpr SettingKey WindowTitle{.name = "Label1_Caption",
                                        .role = SettingKey::Text,
                                        .type = SettingKey::String,
                                        .defaultValue = QT_TRANSLATE_NOOP("TForm1", "Zolvar !")};
} // namespace keys

// Every key, in the order a save writes them: the placement, then the texts.
inline constexpr const SettingKey* kKeys[] = {
    &keys::Flags,   &keys::ShowCmd,    &keys::MinMaxPos, &keys::NormPos,
    &keys::Visible, &keys::TargetDate, &keys::DateLabel, &keys::WindowTitle,
};

// The name under which a screen-sized key is kept for a screen of `size`
// ("1024x768"): "NormPos(1024x768)".
inline std::string screenSizedName(const SettingKey& key, std::string_view size) {
    return std::string(key.name) + "(" + std::string(size) + ")";
}

// The names a save writes, in its order, for a primary screen of `size`.
inline std::vector<std::string> savedNames(std::string_view size) {
    std::vector<std::string> names;
    for (const SettingKey* key : kKeys) {
        if (key->screenSized)
            names.push_back(screenSizedName(*key, size));
        names.emplace_back(key->name);
    }
    return names;
}

} // namespace settings
