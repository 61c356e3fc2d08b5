// A write killed at any instant leaves the old file or the new one, never a
// torn one: a child rewrites the file without end while the parent kills it
// at random moments and checks what is left.
#include "tests/support/IniKeys.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(IniAtomicWrite, KilledWriterLeavesOldOrNewFile) {
    TempFolder folder;
    const std::string path = folder.file("Zolvar.ini");
    // Enough other bytes that a write takes a while and a kill can land
    // inside it.
    std::string base = "; kept\r\n[Other]\r\nx=1\r\n";
    for (int i = 0; i < 400; ++i)
        base += "filler" + std::to_string(i) + "=" + std::string(40, 'f') + "\r\n";
    const std::string valueA(300, 'a');
    const std::string valueB = "b";
    const std::string fileA = inifile::setValue(base, "TForm1", "Label1_Caption", valueA);
    const std::string fileB = inifile::setValue(base, "TForm1", "Label1_Caption", valueB);
    TempFolder::write(path, fileA);

    std::mt19937 random(20010401);
    std::uniform_int_distribution<int> delay(0, 1500);
    int sawA = 0;
    int sawB = 0;
    const int kills = 500;
    for (int round = 0; round < kills; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            inifile::IniFile file(path);
            for (long n = 0;; ++n) {
                if (!file.WriteString("TForm1", "Label1_Caption", n % 2 ? valueA : valueB))
                    ::_exit(3);
                if (n == 0 && ::write(ready[1], "x", 1) != 1)
                    ::_exit(4);
            }
        }
        ::close(ready[1]);
        char started = 0;
        ASSERT_EQ(::read(ready[0], &started, 1), 1) << "the writer failed at once";
        ::close(ready[0]);
        ::usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        const std::optional<std::string> left = TempFolder::read(path);
        ASSERT_TRUE(left.has_value());
        if (*left == fileA)
            ++sawA;
        else if (*left == fileB)
            ++sawB;
        else
            FAIL() << "torn file after kill " << round << ", " << left->size() << " bytes";
        const std::optional<std::string> value =
            inifile::findValue(*left, "TForm1", "Label1_Caption");
        ASSERT_TRUE(value == valueA || value == valueB);
    }
    // A kill between creating and renaming the temporary file leaves it
    // behind; each write removes those of dead writers, the next one too.
    ASSERT_TRUE(inifile::IniFile(path).WriteString("TForm1", "Label1_Caption", valueB));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "Zolvar.ini");
    EXPECT_EQ(sawA + sawB, kills);
    // Both contents were seen, so the kills did land while writing.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

} // namespace
