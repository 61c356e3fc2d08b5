// The settings file on Windows: the lock among copies, the atomic
// replacement under readers and kills, the kinds of file refused, UTF-8 and
// long names, dead writers' leftovers removed.
#include "settings/SettingsSchema.h"
#include "tests/support/IniKeys.h"
#include "tests/support/TempFolder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The keys a save writes, as the store names them.
const std::vector<std::string> TenKeys = settings::savedNames("1024x768");

std::wstring wide(const std::string& utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
    return out;
}

// A UTF-8 path as the system names it.
std::filesystem::path systemPath(const std::string& utf8) {
    return std::filesystem::path(wide(utf8));
}

std::optional<std::string> readBytes(const std::string& utf8) {
    std::ifstream in(systemPath(utf8), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> temporaries(const std::string& folder) {
    return temporaries(systemPath(folder));
}

// Another handle on `path` with the whole file locked, as another program's
// lock looks from outside.
class RangeLock {
  public:
    explicit RangeLock(const std::string& path)
        : file_(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {
        OVERLAPPED from{};
        holding_ = file_ != INVALID_HANDLE_VALUE &&
                   ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                MAXDWORD, MAXDWORD, &from);
    }
    ~RangeLock() { release(); }
    RangeLock(const RangeLock&) = delete;
    RangeLock& operator=(const RangeLock&) = delete;

    bool holding() const { return holding_; }
    void release() {
        if (file_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        holding_ = false;
    }

  private:
    HANDLE file_;
    bool holding_ = false;
};

const std::string Before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
const std::string After = "[TForm1]\r\nLabel1_Caption=X\r\n";

void setX(inifile::Profile& profile) {
    profile.set("TForm1", "Label1_Caption", "X");
}

TEST(WindowsFileLock, ALockHeldElsewhereIsWaitedForOnlySoLong) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    TempFolder::write(path, Before);
    RangeLock holder(path);
    ASSERT_TRUE(holder.holding());

    for (const auto wait : {std::chrono::milliseconds(300), std::chrono::milliseconds(0)}) {
        SCOPED_TRACE(wait.count());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(inifile::ProfileFile(path).update(setX, wait), inifile::UpdateStatus::Busy);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, wait);
        EXPECT_LT(took, wait + std::chrono::milliseconds(1000));
    }
    holder.release();
    EXPECT_EQ(TempFolder::read(path), Before);
    EXPECT_EQ(inifile::ProfileFile(path).update(setX), inifile::UpdateStatus::Written);
    EXPECT_EQ(TempFolder::read(path), After);
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
}

// Copies saving at the same moment (threads here: Windows locks are per
// handle) while another copy starts: each save writes all its keys under
// the lock, so the last one decides every key; a reader sees a whole file,
// never none and never a mix, since the lock keeps no reader out and the
// old file stays until the new one takes its name.
TEST(WindowsFileConcurrency, LastSaveDecidesEveryKeyAndReadersSeeWholeFiles) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    const auto saveAs = [&path](const std::string& value) {
        return inifile::ProfileFile(path).update([&value](inifile::Profile& profile) {
            for (const std::string& key : TenKeys)
                profile.set("TForm1", key, value);
        });
    };
    ASSERT_EQ(saveAs("start"), inifile::UpdateStatus::Written);

    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (writing) {
            const inifile::Profile profile(inifile::ProfileFile(path).load().text);
            const std::optional<std::string> first = profile.read("TForm1", TenKeys[0]);
            bool whole = first.has_value();
            for (const std::string& key : TenKeys)
                whole = whole && profile.read("TForm1", key) == first;
            torn += whole ? 0 : 1;
            ++reads;
        }
    });
    for (int round = 0; round < 8; ++round) {
        std::vector<std::thread> copies;
        std::atomic<int> written{0};
        for (int copy = 0; copy < 4; ++copy)
            copies.emplace_back([&, copy] {
                written += saveAs("copy" + std::to_string(copy)) == inifile::UpdateStatus::Written;
            });
        for (std::thread& copy : copies)
            copy.join();
        EXPECT_EQ(written, 4) << round;
        const inifile::Profile profile(inifile::ProfileFile(path).load().text);
        const std::optional<std::string> first = profile.read("TForm1", TenKeys[0]);
        ASSERT_TRUE(first.has_value()) << round;
        for (const std::string& key : TenKeys)
            EXPECT_EQ(profile.read("TForm1", key), first) << round << " " << key;
    }
    writing = false;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
}

// Each change reads the file that the change before it wrote, whatever the
// system's renames: copies adding one to a count lose none.
TEST(WindowsFileConcurrency, EachChangeReadsTheOneBefore) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    const auto addOne = [&path] {
        return inifile::ProfileFile(path).update([](inifile::Profile& profile) {
            const int count =
                inifile::parseInteger(profile.read("TForm1", "n").value_or("0")).value_or(-1000);
            profile.set("TForm1", "n", std::to_string(count + 1));
        });
    };
    std::atomic<int> written{0};
    std::vector<std::thread> copies;
    for (int copy = 0; copy < 4; ++copy)
        copies.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                written += addOne() == inifile::UpdateStatus::Written;
        });
    for (std::thread& copy : copies)
        copy.join();
    EXPECT_EQ(written, 40);
    EXPECT_EQ(inifile::IniFile(path).ReadInteger("TForm1", "n", -1), 40);
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
}

// The child of the test below: rewrites the file without end, after saying
// once that it started. Run alone, by its parent.
constexpr const char* WriterPath = "ZOLVAR_TEST_WRITER_PATH";
constexpr const char* WriterStarted = "ZOLVAR_TEST_WRITER_STARTED";

std::string bigFile(const std::string& value) {
    std::string base = "; kept\r\n[Other]\r\nx=1\r\n";
    for (int i = 0; i < 400; ++i)
        base += "filler" + std::to_string(i) + "=" + std::string(40, 'f') + "\r\n";
    return inifile::setValue(base, "TForm1", "Label1_Caption", value);
}

TEST(WindowsFileWriter, DISABLED_RewritesWithoutEnd) {
    const char* path = std::getenv(WriterPath);
    const char* started = std::getenv(WriterStarted);
    ASSERT_TRUE(path && started);
    const auto event = reinterpret_cast<HANDLE>(std::strtoull(started, nullptr, 10));
    inifile::IniFile file(path);
    for (long n = 0;; ++n) {
        if (!file.WriteString("TForm1", "Label1_Caption", n % 2 ? std::string(300, 'a') : "b"))
            std::_Exit(3);
        if (n == 0)
            ::SetEvent(event);
    }
}

// A writer killed at any instant leaves the old file or the new one, never
// a torn one nor none; its leftovers go with the next save.
TEST(WindowsFileReplace, AKilledWriterLeavesTheOldOrTheNewFile) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    const std::string fileA = bigFile(std::string(300, 'a'));
    const std::string fileB = bigFile("b");
    TempFolder::write(path, fileA);

    wchar_t self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests"
                           L" --gtest_filter=WindowsFileWriter.DISABLED_RewritesWithoutEnd";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE started = ::CreateEventW(&inherited, TRUE, FALSE, nullptr);
    ASSERT_NE(started, nullptr);
    ::SetEnvironmentVariableA(WriterPath, path.c_str());
    ::SetEnvironmentVariableA(WriterStarted,
                              std::to_string(reinterpret_cast<std::uintptr_t>(started)).c_str());

    std::mt19937 random(20010401);
    std::uniform_int_distribution<int> delay(0, 30);
    int sawA = 0, sawB = 0;
    const int kills = 25;
    for (int round = 0; round < kills; ++round) {
        ::ResetEvent(started);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child));
        const HANDLE either[] = {started, child.hProcess};
        const DWORD woke = ::WaitForMultipleObjects(2, either, FALSE, 30000);
        ::Sleep(DWORD(delay(random)));
        ::TerminateProcess(child.hProcess, 9);
        ::WaitForSingleObject(child.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(child.hProcess, &code);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        ASSERT_EQ(woke, WAIT_OBJECT_0) << "the writer failed at once";
        ASSERT_EQ(code, 9u) << "the writer stopped by itself";

        const std::optional<std::string> left = TempFolder::read(path);
        ASSERT_TRUE(left.has_value()) << "no file after kill " << round;
        if (*left == fileA)
            ++sawA;
        else if (*left == fileB)
            ++sawB;
        else
            FAIL() << "torn file after kill " << round << ", " << left->size() << " bytes";
    }
    ::CloseHandle(started);
    ::SetEnvironmentVariableA(WriterPath, nullptr);
    ::SetEnvironmentVariableA(WriterStarted, nullptr);
    ASSERT_TRUE(inifile::IniFile(path).WriteString("TForm1", "Label1_Caption", "b"));
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(sawA + sawB, kills);
    // Both contents were seen, so the kills did land while writing.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

// Only a regular file within the size bound is read or written; anything
// else reads as empty at once, refuses a write (the log says why) and is
// left as it is.
TEST(WindowsFileKinds, OnlyARegularFileWithinTheBoundIsReadOrWritten) {
    TempFolder folder;
    const std::string head = "[S]\r\nk=1\r\n;";
    const auto sized = [&](std::size_t size) {
        return head + std::string(size - head.size(), 'x');
    };
    TempFolder::write(folder.file("real.ini"), "[S]\r\nk=1\r\n");
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> make; // gives the path to use
        bool readable, writable;
        const char* refusal; // what the log says of a refused write
    };
    const Case cases[] = {
        {"a folder",
         [](const std::string& path) {
             std::filesystem::create_directory(path);
             return path;
         },
         false, false, "cannot be opened for writing"},
        {"the null device", [](const std::string&) { return std::string("NUL"); }, false, false,
         "a device or a pipe"},
        {"the null device by its own name",
         [](const std::string&) { return std::string(R"(\\.\NUL)"); }, false, false,
         "a device or a pipe"},
        {"a stream of a file",
         [](const std::string& path) {
             TempFolder::write(path, "[S]\r\nk=1\r\n");
             return path + ":stream";
         },
         false, false, "names a stream"},
        {"a read-only file",
         [](const std::string& path) {
             TempFolder::write(path, "[S]\r\nk=1\r\n");
             ::SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY);
             return path;
         },
         true, false, "read-only"},
        {"a file one byte past the bound",
         [&](const std::string& path) {
             TempFolder::write(path, sized(inifile::MaxFileSize + 1));
             return path;
         },
         false, false, "too large"},
        {"a file of exactly the bound",
         [&](const std::string& path) {
             TempFolder::write(path, sized(inifile::MaxFileSize));
             return path;
         },
         true, true, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(folder.file("zolvar" + std::to_string(n++) + ".ini"));
        const std::optional<std::string> before = readBytes(path);
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::string> log;
        inifile::setRefusalLog([&log](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(inifile::IniFile(path).ReadString("S", "k", "d"), c.readable ? "1" : "d");
        EXPECT_EQ(inifile::IniFile(path).WriteString("S", "k", "2"), c.writable);
        inifile::setRefusalLog(nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        // The log says why a write was refused, and nothing of a usable file.
        if (c.refusal)
            EXPECT_TRUE(std::ranges::any_of(log, [&](const std::string& line) {
                return line.find(c.refusal) != line.npos;
            })) << (log.empty() ? std::string("(nothing logged)") : log.back());
        else
            EXPECT_EQ(log, std::vector<std::string>{});
        if (c.writable) {
            EXPECT_EQ(inifile::IniFile(path).ReadString("S", "k", "d"), "2");
            // Never a file that the next start would refuse to read.
            EXPECT_FALSE(inifile::IniFile(path).WriteString("S", "k", "22"));
            EXPECT_EQ(std::filesystem::file_size(path), inifile::MaxFileSize);
        } else if (before) {
            EXPECT_EQ(readBytes(path), before);
        }
        EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
    }
    EXPECT_EQ(readBytes(folder.file("real.ini")), "[S]\r\nk=1\r\n");
}

// A symbolic link as the file's own name is read through, never replaced:
// a save would swap it for a file. Made when the system lets the user make
// links (Windows asks for developer mode or the right to).
TEST(WindowsFileKinds, ALinkAtTheFileIsReadButNotReplaced) {
    TempFolder folder;
    const std::string target = folder.file("real.ini");
    const std::string link = folder.file("link.ini");
    TempFolder::write(target, Before);
    // Wine 8 answers success and makes no link.
    if (!::CreateSymbolicLinkW(wide(link).c_str(), L"real.ini",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        !std::filesystem::is_symlink(link))
        GTEST_SKIP() << "this system makes no symbolic links for the user";
    EXPECT_EQ(inifile::ProfileFile(link).load().text, Before);
    EXPECT_EQ(inifile::ProfileFile(link).update(setX), inifile::UpdateStatus::Refused);
    EXPECT_EQ(TempFolder::read(target), Before);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
}

// Paths are UTF-8 (what Qt gives on Windows), may pass MAX_PATH, and use
// "/" and "..": all are the system's own names. Bytes that are not UTF-8
// name nothing and make nothing.
TEST(WindowsFileNames, Utf8LongAndRelativePathsNameTheSystemsFiles) {
    TempFolder folder;
    const std::string longName(100, 'L');
    struct Case {
        const char* name;
        std::string path;
        std::filesystem::path made; // the file as the system names it
    };
    const Case cases[] = {
        {"a non-ASCII folder", folder.file("caf\xc3\xa9/zolvar.ini"),
         systemPath(folder.path()) / L"caf\u00e9" / L"zolvar.ini"},
        {"a non-ASCII name outside Windows-1252", folder.file("\xe6\x97\xa5/\xd0\xb4.ini"),
         systemPath(folder.path()) / L"\u65e5" / L"\u0434.ini"},
        {"past MAX_PATH", folder.file(longName + "/" + longName + "/" + longName + "/zolvar.ini"),
         systemPath(folder.path()) / longName / longName / longName / "zolvar.ini"},
        {"through \"..\" and \".\"", folder.file("a/../b/./zolvar.ini"),
         systemPath(folder.path()) / "b" / "zolvar.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inifile::ProfileFile file(c.path);
        ASSERT_TRUE(file.makeFolder());
        ASSERT_EQ(file.update(setX), inifile::UpdateStatus::Written);
        EXPECT_EQ(file.load().text, After);
        EXPECT_TRUE(std::filesystem::is_regular_file(c.made));
        EXPECT_EQ(temporaries(c.made.parent_path()), std::vector<std::string>{});
    }
    EXPECT_FALSE(std::filesystem::exists(systemPath(folder.file("a"))));

    inifile::ProfileFile latin1(folder.file("caf\xe9/zolvar.ini"));
    EXPECT_FALSE(latin1.makeFolder());
    EXPECT_EQ(latin1.update(setX), inifile::UpdateStatus::Refused);
    EXPECT_EQ(latin1.load().text, "");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(systemPath(folder.path())))
        ++entries;
    EXPECT_EQ(entries, 4); // café, 日, LLL..., b
}

// A writer holds its temporary file open, sharing its deletion with no
// one, until it is renamed; the system closes a dead writer's handles. A
// living writer's temporary is a rename to come over the file: the change
// waits for it as for the lock.
TEST(WindowsFileTemporaries, DeadWritersAreRemovedAndLivingOnesWaitedFor) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    const std::string before = "[TForm1]\r\n";
    TempFolder::write(path, before);
    for (const char* name : {".zolvar.ini.tmp123-0", ".zolvar.ini.tmp4567-2-998877",
                             ".zolvar.ini.tmpfoo", "zolvar.ini.tmp1", ".other.ini.tmp1-1"})
        TempFolder::write(folder.file(name), std::string(1000, 'x'));

    const std::string living = folder.file(".zolvar.ini.tmp999-1");
    HANDLE writer = ::CreateFileW(wide(living).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    const auto edit = [](inifile::Profile& profile) { profile.set("TForm1", "k", "v"); };
    EXPECT_EQ(inifile::ProfileFile(path).update(edit, std::chrono::milliseconds(200)),
              inifile::UpdateStatus::Busy);
    EXPECT_EQ(TempFolder::read(path), before);
    EXPECT_EQ(temporaries(folder.path()),
              (std::vector<std::string>{".other.ini.tmp1-1", ".zolvar.ini.tmp999-1",
                                        ".zolvar.ini.tmpfoo", "zolvar.ini.tmp1"}));

    ::CloseHandle(writer);
    ASSERT_EQ(inifile::ProfileFile(path).update(edit), inifile::UpdateStatus::Written);
    EXPECT_FALSE(std::filesystem::exists(living));
    EXPECT_EQ(TempFolder::read(path), "[TForm1]\r\nk=v\r\n");
}

} // namespace
