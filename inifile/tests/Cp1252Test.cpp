// The Windows-1252 table: every byte, and which characters can be stored.
#include "inifile/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(char(byte));
    const std::u32string text = inifile::decodeCp1252(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(inifile::encodeCp1252(text), all);
}

// One answer for every byte: its character is storable unless it would end
// the value's line, and it writes back as the same byte.
TEST(Cp1252, EveryByteCharacterIsStorableButLineEnds) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::u32string text = inifile::decodeCp1252(std::string(1, char(byte)));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_TRUE(inifile::inCp1252(text[0]));
        EXPECT_EQ(inifile::storableCharacter(text[0]), byte != 0 && byte != '\r' && byte != '\n');
        EXPECT_EQ(inifile::encodeCp1252(text), std::string(1, char(byte)));
    }
    // The Latin-1 controls that the code page replaced, and what lies
    // beyond it, cannot be stored.
    for (char32_t other :
         {U'\u0080', U'\u0099', U'\u009f', U'\u0100', U'\u4E2D', U'\U0001F600', U'\uFFFD'}) {
        EXPECT_FALSE(inifile::inCp1252(other)) << unsigned(other);
        EXPECT_FALSE(inifile::storableCharacter(other)) << unsigned(other);
    }
}

TEST(Cp1252, DecodesTheWindowsCharacters) {
    struct Case {
        unsigned char byte;
        char32_t expected;
    };
    const Case cases[] = {
        {0x41, U'A'},      {0x80, U'\u20AC'}, {0x85, U'\u2026'}, {0x8C, U'\u0152'},
        {0x92, U'\u2019'}, {0x9C, U'\u0153'}, {0x9F, U'\u0178'}, {0x81, U'\u0081'},
        {0x9D, U'\u009D'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const std::u32string text = inifile::decodeCp1252(std::string(1, char(c.byte)));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0], c.expected);
    }
}

TEST(Cp1252, CharactersItCannotHoldBecomeQuestionMarks) {
    // Latin-1 code points that Windows-1252 puts elsewhere, other scripts,
    // and characters beyond the basic plane.
    const std::u32string text = U"pr\u00E9vue \u0080\u0099\u0101\u4E2D\U0001F600\uFFFD \u20AC";
    EXPECT_EQ(inifile::encodeCp1252(text), "pr\xE9vue ?????? \x80");
    EXPECT_EQ(inifile::encodeCp1252(U"\u0100", '_'), "_");
}

} // namespace
