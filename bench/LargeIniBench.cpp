// The settings file of 20,000 lines, near the size bound (inifile::MaxFileSize):
// what a start-up (one read, one parse, the thirteen look-ups of a restore)
// and a close (one locked update with the ten keys, one replacement) cost.
#include "inifile/IniFile.h"
#include "settings/SettingsSchema.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<std::string> SavedKeys = settings::savedNames("1024x768");

// A file of `lines` lines of other sections' keys, the program's section
// last, so that every look-up walks the whole file.
class LargeFile {
  public:
    explicit LargeFile(int lines) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zolvar-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string(".");
        path_ = folder_ + "/zolvar.ini";
        std::string text = "[Other]\r\n";
        for (int i = 0; i < lines; ++i)
            text += "key" + std::to_string(i) + "=some value of an ordinary length " +
                    std::to_string(i) + "\r\n";
        text += "[" + std::string(settings::kSection) + "]\r\n";
        for (const std::string& key : SavedKeys)
            text += key + "=1\r\n";
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~LargeFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
};

void StartupRead(benchmark::State& state) {
    const LargeFile file(int(state.range(0)));
    for (auto _ : state) {
        const inifile::Profile profile(inifile::ProfileFile(file.path()).load().text);
        // Flags, ShowCmd, both pairs of placement keys, the three texts.
        for (const std::string& key : SavedKeys)
            benchmark::DoNotOptimize(profile.read(settings::kSection, key));
    }
}
BENCHMARK(StartupRead)->Arg(20000)->Unit(benchmark::kMillisecond);

void CloseSave(benchmark::State& state) {
    const LargeFile file(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        ++round;
        inifile::ProfileFile(file.path()).update([round](inifile::Profile& profile) {
            for (const std::string& key : SavedKeys)
                profile.set(settings::kSection, key, std::to_string(round));
        });
    }
}
BENCHMARK(CloseSave)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
