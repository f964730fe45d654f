// Reading a large alignment and removing its gap-only columns.
//
// Data: the alignment file named by COLMARK_BENCH_ALIGNMENT, by default
// /tmp/bench-data/large/aln.fasta, made with
//   python3 gen_case.py --size large --out /tmp/bench-data/large
// The file may be in any format the reader takes; tests/data/formats/convert.py writes the same
// alignment as Stockholm and Clustal.
// The Python reader used for comparison is read_alignment of peer_common.py in the directory
// COLMARK_BENCH_PEERS (default /work/shared/bench); it is skipped when absent.
//
// Figures:
//   Load               LoadFromFile of the whole file, repeated in this process
//   LoadInFreshProcess LoadFromFile in a new child process, timed inside the child
//   ReadOnly           the same file read block by block and nothing else (the floor)
//   PythonReader       the Python reader, timed inside Python (process start excluded)
//   OnePassRead        one Letters() call for every position of every row (the yardstick
//                      for RemoveGapColumns)
//   RemoveGapColumns   the loaded alignment with 100 scattered gap-only columns added
//   PeakMemory         peak resident memory of loading plus RemoveGapColumns, per position
//   PeakMemoryAllItems the same after asking every position for its item
//   BlankPrefix/N      a two-row alignment behind N MiB of blank lines, fed in 64 KiB blocks
//                      as from a file (no data needed); linear: the same bytes per second

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alignment/uAlignmentFile.h"
#include "alignment/uSequences.h"

namespace {

std::string EnvOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string AlignmentPath()
{
    return EnvOr("COLMARK_BENCH_ALIGNMENT", "/tmp/bench-data/large/aln.fasta");
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// Anonymous memory in transparent huge pages, in kB.
long HugePagesKb()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("AnonHugePages:", 0) == 0) return std::atol(line.c_str() + 14);
    return 0;
}

// Resets the peak resident size to the current one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t Positions(const TAlignment& a)
{
    std::int64_t n = 0;
    for (std::int32_t r = 0; r < a.Count(); ++r) n += a.Rows(r).Count();
    return n;
}

// The loaded alignment, shared by the benchmarks that only read it.
TAlignment& Loaded()
{
    static std::unique_ptr<TAlignment> alignment = [] {
        auto a = std::make_unique<TAlignment>();
        a->LoadFromFile(AlignmentPath());
        return a;
    }();
    return *alignment;
}

bool HaveData(benchmark::State& state)
{
    if (Exists(AlignmentPath())) return true;
    state.SkipWithError(("no alignment at " + AlignmentPath()).c_str());
    return false;
}

// Loading in a fresh child process, as a run of the tool does (and as the Python reader runs):
// all memory is new to the process, so page faults count as they do for a user.
void LoadInFreshProcess(benchmark::State& state)
{
    if (!HaveData(state)) return;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            auto t0 = std::chrono::steady_clock::now();
            TAlignment a;
            a.LoadFromFile(AlignmentPath());
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ssize_t written = write(fds[1], &seconds, sizeof seconds);
            _exit(written == sizeof seconds ? 0 : 1);
        }
        close(fds[1]);
        double seconds = 0;
        bool ok = read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!ok) {
            state.SkipWithError("child failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(LoadInFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ReadOnly(benchmark::State& state)
{
    if (!HaveData(state)) return;
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        std::FILE* f = std::fopen(AlignmentPath().c_str(), "rb");
        std::size_t total = 0, n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);

void PythonReader(benchmark::State& state)
{
    if (!HaveData(state)) return;
    std::string peers = EnvOr("COLMARK_BENCH_PEERS", "/work/shared/bench");
    if (!Exists(peers + "/peer_common.py")) {
        state.SkipWithError(("no peer_common.py in " + peers).c_str());
        return;
    }
    std::string command = "python3 -c \"import sys, time; sys.path.insert(0, '" + peers +
                          "'); import peer_common as p; t = time.perf_counter(); r = p.read_alignment('" +
                          AlignmentPath() + "'); print(time.perf_counter() - t, len(r))\"";
    for (auto _ : state) {
        std::FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        long rows = 0;
        if (!pipe || std::fscanf(pipe, "%lf %ld", &seconds, &rows) != 2) {
            if (pipe) pclose(pipe);
            state.SkipWithError("python reader failed");
            return;
        }
        pclose(pipe);
        state.SetIterationTime(seconds);
        state.counters["rows"] = static_cast<double>(rows);
    }
}
BENCHMARK(PythonReader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Loads the alignment, runs work on it and reports the peak resident memory of the whole
// step per alignment position.
template <class F>
void MeasurePeak(benchmark::State& state, F&& work)
{
    if (!HaveData(state)) return;
    for (auto _ : state) {
        malloc_trim(0);
        long before = StatusKb("VmRSS");
        ResetPeak();
        std::int64_t positions = 0;
        {
            TAlignment a;
            a.LoadFromFile(AlignmentPath());
            work(a, before);
            positions = Positions(a);
        }
        long peak = StatusKb("VmHWM");
        state.counters["peak_MiB"] = (peak - before) / 1024.0;
        state.counters["peak_bytes_per_position"] = (peak - before) * 1024.0 / static_cast<double>(positions);
    }
}

// Registered before the benchmarks that keep a loaded alignment in this process.
void PeakMemory(benchmark::State& state)
{
    MeasurePeak(state, [&](TAlignment& a, long before) {
        a.RemoveGapColumns();
        state.counters["rows"] = a.Count();
        state.counters["positions"] = static_cast<double>(Positions(a));
        state.counters["rss_after_load_MiB"] = (StatusKb("VmRSS") - before) / 1024.0;
        state.counters["huge_pages_MiB"] = StatusKb("RssAnon") >= 0 ? HugePagesKb() / 1024.0 : 0;
    });
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The worst case for memory: every item of every row asked for through Items, which the
// check run never does for rows read from the file.
void PeakMemoryAllItems(benchmark::State& state)
{
    MeasurePeak(state, [](TAlignment& a, long) {
        for (std::int32_t r = 0; r < a.Count(); ++r) {
            const TSequence& row = a.Rows(r);
            for (std::int32_t p = 0; p < row.Count(); ++p) benchmark::DoNotOptimize(row.Items(p));
        }
    });
}
BENCHMARK(PeakMemoryAllItems)->Iterations(1)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state)
{
    if (!HaveData(state)) return;
    for (auto _ : state) {
        TAlignment a;
        a.LoadFromFile(AlignmentPath());
        benchmark::DoNotOptimize(a.Count());
        state.PauseTiming();
        a.Clear();  // freeing is not part of reading
        state.ResumeTiming();
    }
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->Iterations(5);

void OnePassRead(benchmark::State& state)
{
    if (!HaveData(state)) return;
    const TAlignment& a = Loaded();
    for (auto _ : state) {
        unsigned sum = 0;
        for (std::int32_t r = 0; r < a.Count(); ++r) {
            const TSequence& row = a.Rows(r);
            for (std::int32_t p = 0; p < row.Count(); ++p) sum += static_cast<unsigned char>(row.Letters(p));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["positions"] = static_cast<double>(Positions(a));
}
BENCHMARK(OnePassRead)->Unit(benchmark::kMillisecond);

// The loaded rows with 100 gap-only columns at scattered places, built afresh for every
// iteration (not timed) because the removal takes them out again.
void RemoveGapColumns(benchmark::State& state)
{
    if (!HaveData(state)) return;
    const TAlignment& loaded = Loaded();
    std::int32_t width = loaded.Width();
    std::vector<bool> extra(static_cast<std::size_t>(width) + 100, false);
    std::mt19937 rng(1);
    for (int placed = 0; placed < 100;) {
        std::size_t p = std::uniform_int_distribution<std::size_t>(0, extra.size() - 1)(rng);
        if (!extra[p]) {
            extra[p] = true;
            ++placed;
        }
    }
    std::vector<std::string> texts;
    for (std::int32_t r = 0; r < loaded.Count(); ++r) {
        std::string text = loaded.Rows(r).Text();
        std::string gapped;
        std::size_t from = 0;
        for (std::size_t c = 0; c < extra.size(); ++c) {
            if (extra[c]) {
                gapped += '-';
            } else if (from < text.size()) {
                gapped += text[from++];
            }
        }
        texts.push_back(gapped + text.substr(from));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<TAlignment>();
        for (const auto& text : texts) {
            auto row = std::make_unique<TProteinText>();
            row->AddText(text, 1);
            a->AddRow(std::move(row));
        }
        std::int32_t before = a->Width();
        state.ResumeTiming();
        a->RemoveGapColumns();
        state.PauseTiming();
        state.counters["removed_columns"] = before - a->Width();
        a.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(RemoveGapColumns)->Unit(benchmark::kMillisecond)->Iterations(5);

void BlankPrefix(benchmark::State& state)
{
    std::string text;
    const std::string line = std::string(63, ' ') + "\n";
    for (std::int64_t n = 0; n < (state.range(0) << 20) / 64; ++n) text += line;
    text += ">a\nACDEF\n>b\nAC-EF\n";
    for (auto _ : state) {
        TAlignment a;
        TAlignmentTextReader reader(a);
        for (std::size_t at = 0; at < text.size(); at += 1 << 16)
            reader.Feed(text.data() + at, std::min<std::size_t>(1 << 16, text.size() - at));
        reader.Finish();
        benchmark::DoNotOptimize(a.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::ssize(text));
}
BENCHMARK(BlankPrefix)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
