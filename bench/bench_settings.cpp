// Opening and saving settings files of every shape the game accepts, from
// 1 MiB up to the largest it reads: blank lines, one long line, a section of
// keys, and sections without end. Each benchmark gives the time of one open
// (or save) of a file in the page cache, repeated in one process; and, from
// a child process that does it once with its memory handed back to the
// system first, as a game that has just started does: its time (fresh_ms),
// the peak memory it takes beyond what the process held before it
// (peak_KiB), and that peak over the file's size (peak_x).
#include <benchmark/benchmark.h>

#include "platform/fileio.h"
#include "platform/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum TShape { BlankLines, OneLine, Keys, Sections };

// The file of a shape: its filler before or after the records, up to
// `bytes` less room for what a save adds.
std::string FileOfShape(int shape, size_t bytes)
{
    const std::string records = "[Zorvik]\nGameType=1\nScore1Top1=50000\nScore1Top1Name=Ann\n";
    const size_t fill = bytes - records.size() - 4096;
    std::string text;
    text.reserve(bytes);
    switch (shape) {
    case BlankLines:
        text.append(fill, '\n');
        text += records;
        break;
    case OneLine:
        text += records;
        text += "Padding=";
        text.append(fill - 9, 'x');
        text += '\n';
        break;
    case Keys:
        text += records;
        for (int i = 0; text.size() < fill; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        break;
    case Sections:
        for (int i = 0; text.size() < fill; ++i) text += "[S" + std::to_string(i) + "]\n";
        text += records;
        break;
    }
    return text;
}

// A file of that shape and size in a folder of its own, gone afterwards.
class TBenchFile {
public:
    TBenchFile(int shape, size_t bytes)
    {
        char dir[] = "/tmp/zorvik-bench-XXXXXX";
        if (!::mkdtemp(dir)) std::abort();
        FDir = dir;
        FPath = FDir / "Zorvik.ini";
        const std::string text = FileOfShape(shape, bytes);
        std::ofstream(FPath, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ~TBenchFile() { std::filesystem::remove_all(FDir); }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FDir;
    std::filesystem::path FPath;
};

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = -1;
    while (status >> name)
        if (name == field && status >> value) return value;
    return -1;
}

struct TFreshRun {
    double Milliseconds = -1;
    long PeakKiB = -1; // -1 where the system cannot tell
};

// One `call` in a child process that has first given back to the system
// what the benchmark's own runs left free in the allocator, so that none of
// it is at hand, and then reset its peak memory.
TFreshRun FreshRun(const std::function<void()>& call)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);
        TFreshRun run;
        std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        const bool reset = clear && std::fputs("5", clear) >= 0 && std::fclose(clear) == 0;
        const long before = StatusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        call();
        run.Milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (reset) run.PeakKiB = StatusKiB("VmHWM:") - before;
        _exit(::write(fds[1], &run, sizeof run) == sizeof run ? 0 : 1);
    }
    ::close(fds[1]);
    TFreshRun run;
    if (child < 0 || ::read(fds[0], &run, sizeof run) != sizeof run) run = {};
    ::close(fds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return run;
}

void ReportFreshRun(benchmark::State& state, size_t bytes, const std::function<void()>& call)
{
    const TFreshRun run = FreshRun(call);
    state.counters["fresh_ms"] = run.Milliseconds;
    state.counters["peak_KiB"] = static_cast<double>(run.PeakKiB);
    state.counters["peak_x"] = static_cast<double>(run.PeakKiB) * 1024 / static_cast<double>(bytes);
}

void BM_OpenSettings(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(1)) * 1024 * 1024;
    const TBenchFile file(static_cast<int>(state.range(0)), bytes);
    auto open = [&] {
        const zorvik::TSettingsLoad load = zorvik::LoadSettings(file.Path());
        if (!load.Result.Ok || load.Settings.GameType != 1) std::abort();
    };
    for (auto _ : state) open();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    ReportFreshRun(state, bytes, open);
}

// The close: the file read again, the session merged in, written, flushed
// and renamed.
void BM_SaveSettings(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(1)) * 1024 * 1024;
    const TBenchFile file(static_cast<int>(state.range(0)), bytes);
    auto save = [&] {
        if (!zorvik::SaveSettings(file.Path(), zorvik::TSessionRecords{}).Ok) std::abort();
    };
    for (auto _ : state) save();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    ReportFreshRun(state, bytes, save);
}

// Shapes by number (blank lines, one line, keys, sections), sizes in MiB.
void Shapes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"shape", "MiB"})->Unit(benchmark::kMillisecond)->UseRealTime();
    // 1 MiB, 16 MiB and the limit, each once.
    const long limit = static_cast<long>(zorvik::MaxFileBytes / (1024 * 1024));
    std::set<long> sizes = {1, std::min(16L, limit), limit};
    for (int shape : {BlankLines, OneLine, Keys, Sections})
        for (long mib : sizes) bench->Args({shape, mib});
}

} // namespace

BENCHMARK(BM_OpenSettings)->Apply(Shapes);
BENCHMARK(BM_SaveSettings)->Apply(Shapes);
