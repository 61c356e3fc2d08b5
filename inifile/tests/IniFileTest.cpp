// The INI layer: reading and writing keys as the classic profile calls do.
#include "inifile/IniText.h"
#include "tests/support/IniKeys.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

using namespace std::string_literals;

namespace {

// Checks IniFile byte by byte on real files in a temporary folder. The table-driven tests put a
// whole file on disk with TempFolder::write, call ReadString, ReadInteger or WriteString through
// IniFile, and compare the result with an expected value. Write tests also read the raw bytes back
// past IniFile, so a mistake shared by its reader and writer still shows. Fallback is the default
// handed to reads, and no case's file holds that text, so getting it back means the key was not
// found, as distinct from found but empty.
constexpr const char* Fallback = "<default>";

// The texts are std::string because some cases hold NUL bytes. Such a case needs the s suffix on
// its literal, as a plain literal would end at the first NUL and quietly test a shorter file.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
};

TEST(IniRead, FollowsThePrivateProfileRules) {
    // Well past the limit of 1023 bytes, so the case that uses it must lose its last 977.
    const std::string longValue(2000, 'x');
    // Outer blanks go first, then one pair of matching quotes: after k= the text ' "  a b " ' is
    // trimmed to '"  a b "' and then unquoted to '  a b ', whose blanks stay. In the other order
    // the blanks would hide the quotes.
    const ReadCase cases[] = {
        {"plain", "[TForm1]\r\nFlags=0\r\n", "TForm1", "Flags", "0"},
        {"names ignore case", "[tform1]\r\nflags=7\r\n", "TFORM1", "FLAGS", "7"},
        {"blanks in brackets and around key", "[ \tTForm1  ]\r\n  Flags \t=  5\t \r\n", "TForm1",
         "Flags", "5"},
        {"text after the closing bracket", "[TForm1] ; main\r\nk=1\r\n", "TForm1", "k", "1"},
        {"inner blanks kept", "[S]\r\nk=  a  b  \r\n", "S", "k", "a  b"},
        {"double quotes removed, inside kept", "[S]\r\nk= \"  a b \" \r\n", "S", "k", "  a b "},
        {"single quotes removed", "[S]\r\nk='x'\r\n", "S", "k", "x"},
        {"only one pair removed", "[S]\r\nk=\"\"x\"\"\r\n", "S", "k", "\"x\""},
        {"mismatched quotes kept", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'"},
        {"a lone quote kept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"empty value is empty, not the default", "[S]\r\nk=\r\n", "S", "k", ""},
        {"empty quotes give empty", "[S]\r\nk=''\r\n", "S", "k", ""},
        {"value after the first equals sign", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"missing key", "[S]\r\nother=1\r\n", "S", "k", Fallback},
        {"missing section", "[T]\r\nk=1\r\n", "S", "k", Fallback},
        {"key before any section", "k=1\r\n[S]\r\n", "S", "k", Fallback},
        {"key of the next section", "[S]\r\n[T]\r\nk=1\r\n", "S", "k", Fallback},
        {"first matching section counts", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
        {"later duplicate section ignored", "[S]\r\na=1\r\n[s]\r\nk=2\r\n", "S", "k", Fallback},
        {"first matching key counts", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        {"comment", "[S]\r\n;k=1\r\n", "S", "k", Fallback},
        {"indented comment", "[S]\r\n \t; k=1\r\nk=2\r\n", "S", "k", "2"},
        {"line without equals sign", "[S]\r\nk\r\nk=2\r\n", "S", "k", "2"},
        {"section line without its closing bracket", "[S\r\nk=1\r\n", "S", "k", "1"},
        {"unclosed section name trimmed", "[ S \t\r\nk=1\r\n", "S", "k", "1"},
        {"unclosed section ends the one before", "[S]\r\n[T\r\nk=1\r\n", "S", "k", Fallback},
        {"LF line ends", "[A]\nk=1\n[S]\nk=2\n", "S", "k", "2"},
        {"CR line ends", "[A]\rk=1\r[S]\rk=2\r", "S", "k", "2"},
        {"mixed line ends", "[A]\r\nk=1\r[S]\nk=2\r\n", "S", "k", "2"},
        {"no final line break", "[S]\r\nk=2", "S", "k", "2"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nk=2\r\n", "S", "k", "2"},
        {"value cut to 1023 bytes", "[S]\r\nk=" + longValue + "\r\n", "S", "k",
         std::string(1023, 'x')},
        {"value cut at a NUL byte", "[S]\r\nk=ab\0cd\r\n"s, "S", "k", "ab"},
        {"NUL bytes elsewhere", "[T]\r\n\0\0=\0\r\n[S]\r\nk=3\r\n"s, "S", "k", "3"},
        {"Windows-1252 bytes pass through", "[S]\r\nk=pr\xE9vue \x80\r\n", "S", "k",
         "pr\xE9vue \x80"},
    };
    TempFolder folder;
    const std::string path = folder.file("z.ini");
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder::write(path, c.file);
        // A new IniFile for each case, so no result can rest on what an earlier object held; the
        // path is the same and its content is replaced each time.
        EXPECT_EQ(inifile::IniFile(path).ReadString(c.section, c.key, Fallback), c.expected);
    }
}

TEST(IniRead, TrimsSpacesAndTabsOnlyAtBothEnds) {
    // Only space and tab count, which a test such as isspace would not respect: it also takes CR
    // and LF. In the last case the NUL is the first character, so the blank behind it is an inner
    // one and stays.
    const std::pair<std::string, std::string> cases[] = {
        {" \t valeur \t ", "valeur"},
        {"\tdeux  mots\t", "deux  mots"},
        {" \t ", ""},
        {"", ""},
        // Control bytes and a no-break space are no blanks of the INI rules.
        {"\r\x01 x \x1f\n", "\r\x01 x \x1f\n"},
        {"\xA0x\xA0", "\xA0x\xA0"},
        {"\0 x"s, "\0 x"s},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(inifile::trimSpacesAndTabs(text), trimmed) << text;
}

// A file that cannot be read is no error for the caller: it acts like a file without the key, for
// strings and integers alike.
TEST(IniRead, MissingOrUnreadableFileGivesTheDefault) {
    TempFolder folder;
    EXPECT_EQ(inifile::IniFile(folder.file("none.ini")).ReadString("S", "k", "d"), "d");
    EXPECT_EQ(inifile::IniFile(folder.path()).ReadString("S", "k", "d"), "d"); // a folder
    EXPECT_EQ(inifile::IniFile(folder.file("none.ini")).ReadInteger("S", "k", 42), 42);
}

TEST(IniRead, IntegersDecimalOrHexElseTheDefault) {
    struct Case {
        const char* text;
        int expected;
    };
    // Hex covers all 32 bits and is taken as a signed pattern, so 0xFFFFFFFF gives -1, while
    // 0x100000000 needs a 33rd bit and gives the default. Decimals must fit a signed int:
    // 2147483647 passes, one more does not. A sign goes with decimals only, and text left over
    // after the number refuses the whole value. No case spells -99, so that result means the
    // default.
    const Case cases[] = {
        {"0", 0},
        {"-12", -12},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"\"42\"", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0x", -99},
        {"0x100000000", -99},
        {"2147483648", -99},
        {"12a", -99},
        {"", -99},
        {"1e3", -99},
        {"-0x5", -99},
        {"0x-1", -99},
        {"-", -99},
        {"1 2", -99},
        {"\xB2", -99},
    };
    TempFolder folder;
    const std::string path = folder.file("z.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder::write(path, "[S]\r\nn=" + std::string(c.text) + "\r\n");
        EXPECT_EQ(inifile::IniFile(path).ReadInteger("S", "n", -99), c.expected);
    }
}

// The section is S in every case, so it has no field. Both before and after are whole files, which
// shows changes to neighbouring lines too.
struct WriteCase {
    const char* name;
    std::string before;
    std::string key;
    std::string value;
    std::string after;
};

TEST(IniWrite, ChangesOnlyTheKeysLine) {
    // A replaced line is rebuilt, not patched: '  KEY = old ' becomes 'KEY=new', with the file's
    // spelling but without its blanks. The written line ends in CR LF even in an LF or CR file,
    // whose other lines keep their own ends. A new key goes behind the section's last key line, so
    // blank lines and comments before the next section stay below it.
    const WriteCase cases[] = {
        {"empty file", "", "k", "v", "[S]\r\nk=v\r\n"},
        {"replaced in place with the file's spelling", "[S]\r\n  KEY = old \r\nz=1\r\n", "key",
         "new", "[S]\r\nKEY=new\r\nz=1\r\n"},
        {"other line ends kept", "[S]\nk=1\nz=2\n", "k", "9", "[S]\nk=9\r\nz=2\n"},
        {"new key after the section's last key line", "[S]\r\nA=1\r\n\r\n; next\r\n[T]\r\nx=1\r\n",
         "B", "2", "[S]\r\nA=1\r\nB=2\r\n\r\n; next\r\n[T]\r\nx=1\r\n"},
        {"new key after a section line with no keys", "[S]\r\n;k=1\r\n[T]\r\n", "k", "2",
         "[S]\r\nk=2\r\n;k=1\r\n[T]\r\n"},
        {"missing section added at the end", "; top\r\n[T]\r\nx=1\r\n", "k", "v",
         "; top\r\n[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        {"line break added before a new section", "[T]\r\nx=1", "k", "v",
         "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
        {"line break added after the last key", "[S]\r\nA=1", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        {"last line replaced", "[S]\r\nA=1", "A", "2", "[S]\r\nA=2\r\n"},
        {"CR-only file", "[S]\rA=1\r[T]\rx=1\r", "B", "2", "[S]\rA=1\rB=2\r\n[T]\rx=1\r"},
        {"first of duplicated sections", "[S]\r\nA=1\r\n[s]\r\nA=2\r\n", "a", "3",
         "[S]\r\nA=3\r\n[s]\r\nA=2\r\n"},
        {"first of duplicated keys", "[S]\r\nA=1\r\nA=2\r\n", "A", "3", "[S]\r\nA=3\r\nA=2\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "A", "2",
         "\xEF\xBB\xBF[S]\r\nA=2\r\n"},
        {"NUL bytes of other lines kept", "[T]\r\nx=\0\0\r\n[S]\r\n"s, "k", "v",
         "[T]\r\nx=\0\0\r\n[S]\r\nk=v\r\n"s},
        {"line breaks in a value become blanks", "[S]\r\n", "k", "a\r\nb", "[S]\r\nk=a  b\r\n"},
        {"outer blanks kept by quotes", "[S]\r\n", "k", " a ", "[S]\r\nk=\" a \"\r\n"},
        {"quoted value kept by quotes", "[S]\r\n", "k", "'x'", "[S]\r\nk=\"'x'\"\r\n"},
        {"empty value", "[S]\r\nk=1\r\n", "k", "", "[S]\r\nk=\r\n"},
        {"key of a section line without its bracket", "[S\r\nk=1\r\n", "k", "2", "[S\r\nk=2\r\n"},
    };
    TempFolder folder;
    const std::string path = folder.file("z.ini");
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder::write(path, c.before);
        inifile::IniFile file(path);
        // Stops the test on a refusal, since the comparisons below only make sense after a write.
        ASSERT_TRUE(file.WriteString("S", c.key, c.value));
        EXPECT_EQ(TempFolder::read(path), c.after);
        std::string expected = c.value;
        // CR and LF each become one blank, so "a\r\nb" must read back with two blanks between the
        // letters.
        for (char& ch : expected)
            if (ch == '\r' || ch == '\n')
                ch = ' ';
        // Checks that quotes added by the write are undone by the read: 'x' is stored as "'x'",
        // and the read removes only the outer pair.
        EXPECT_EQ(file.ReadString("S", c.key, Fallback), expected);
    }
}

TEST(IniWrite, CreatesAMissingFile) {
    TempFolder folder;
    inifile::IniFile file(folder.file("new.ini"));
    ASSERT_TRUE(file.WriteInteger("TForm1", "Flags", 0));
    // The second write finds the section made by the first and adds its key below Flags, without a
    // second section line.
    ASSERT_TRUE(file.WriteInteger("TForm1", "ShowCmd", -3));
    EXPECT_EQ(TempFolder::read(file.FileName()), "[TForm1]\r\nFlags=0\r\nShowCmd=-3\r\n");
}

TEST(IniWrite, EveryByteValueReadsBackAsWritten) {
    TempFolder folder;
    inifile::IniFile file(folder.file("z.ini"));
    // NUL is left out because a read cuts the value there, CR and LF because a write turns them
    // into blanks.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\r' || byte == '\n')
            continue;
        SCOPED_TRACE(byte);
        // The byte stands both inside and at the end, where trimming could take it: for a tab the
        // value is "a\tz\t", whose last tab must survive.
        const std::string value = "a"s + char(byte) + "z" + char(byte);
        ASSERT_TRUE(file.WriteString("S", "k", value));
        EXPECT_EQ(file.ReadString("S", "k", Fallback), value);
    }
    // A value that a read would otherwise trim or unquote.
    for (const std::string value : {" x", "x\t", "\"x\"", "'x'", "\"\"", " "}) {
        // A value of two double quotes is the tightest case: stored bare it would read as empty,
        // so it needs a further pair around it.
        ASSERT_TRUE(file.WriteString("S", "k", value));
        EXPECT_EQ(file.ReadString("S", "k", Fallback), value);
    }
}

TEST(IniWrite, RefusedWriteChangesNothing) {
    TempFolder folder;
    // Tests may run as root, which ignores permission bits: a folder where
    // the file should be, and a folder that does not exist, refuse for all.
    const std::string asFolder = folder.file("taken.ini");
    std::filesystem::create_directory(asFolder);
    // Content inside the folder shows that the refused write neither replaced nor emptied it.
    TempFolder::write(asFolder + "/inside", "keep");
    EXPECT_FALSE(inifile::IniFile(asFolder).WriteString("S", "k", "v"));
    EXPECT_EQ(TempFolder::read(asFolder + "/inside"), "keep");
    // A write creates a missing file but not the folders leading to it.
    EXPECT_FALSE(inifile::IniFile(folder.file("no/such/dir.ini")).WriteString("S", "k", "v"));
    // No temporary file is left behind.
    int entries = 0;
    // The iteration does not descend, so "inside" is not counted and taken.ini is the single entry
    // expected. A leftover temporary file or a newly made "no" folder would raise the count to 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
