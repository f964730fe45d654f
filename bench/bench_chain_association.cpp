// Chain association on the large case: the 2 chains of 1,000 residues against all 50,000 rows
// (~1,500 columns) of its alignment, loaded beforehand as a run loads it.
//
// Data: the case folder named by COLMARK_BENCH_LARGE, by default /tmp/colmark-bench/large
// (bench/gen_cases.py, which make bench runs). The goal is a tenth of the gemmi script's whole
// job on the same case (bench/peers/peer_gemmi.py; run_table.py times it): with
// COLMARK_BENCH_PEER=bench/peers/peer_gemmi.py (its path) the script's whole job is timed here
// too (Peer/GemmiScript), so both figures come from one run of the machine.
//
// Figures:
//   Association/Prefilter   AssociateChains as a run calls it; counters: rows aligned per chain
//   Association/Hits        the k-mer pass over every row alone (both chains at once)
//   Peer/GemmiScript        python3 peer_gemmi.py colmark.ini in the case folder

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uChainAssociation.h"
#include "alignment/uKmerIndex.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uSequences.h"
#include "structure/uPDBStructure.h"

namespace {

std::string CaseFolder()
{
    const char* value = std::getenv("COLMARK_BENCH_LARGE");
    return value && *value ? value : "/tmp/colmark-bench/large";
}

struct TCase {
    TAlignment Alignment;
    std::unique_ptr<TProtein> Protein;
};

const TCase* Loaded()
{
    static std::unique_ptr<TCase> loaded = []() -> std::unique_ptr<TCase> {
        const std::string folder = CaseFolder();
        if (!std::ifstream(folder + "/aln.fasta").good() || !std::ifstream(folder + "/struct.pdb").good())
            return nullptr;
        auto c = std::make_unique<TCase>();
        LoadNamedRows(c->Alignment, folder + "/aln.fasta", {}, [](const std::string&) { return true; });
        c->Alignment.Scoring = TScoringSystem{3, 1, 0, 0, 5, -3};  // the case's matrix.ini
        c->Protein = std::make_unique<TProtein>(folder + "/struct.pdb");
        c->Protein->Load();
        return c;
    }();
    return loaded.get();
}

void Association(benchmark::State& state)
{
    const TCase* c = Loaded();
    if (!c) {
        state.SkipWithError(("no large case in " + CaseFolder()).c_str());
        return;
    }
    std::vector<TChainAssociation> got;
    for (auto _ : state) {
        got = AssociateChains(c->Alignment, *c->Protein->Models(0));
        benchmark::DoNotOptimize(got.data());
    }
    std::string label;
    for (const TChainAssociation& a : got) {
        state.counters["rows_aligned_" + a.ChainName] = a.RowsAligned;
        state.counters["proven_" + a.ChainName] = a.Proven ? 1 : 0;
        label += a.Report + "; ";
    }
    state.SetLabel(label);
}
BENCHMARK(Association)->Name("Association/Prefilter")->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Hits(benchmark::State& state)
{
    const TCase* c = Loaded();
    if (!c) {
        state.SkipWithError(("no large case in " + CaseFolder()).c_str());
        return;
    }
    TKmerIndex index(TKmerAlphabet::Protein);
    const TModel& model = *c->Protein->Models(0);
    for (std::int32_t i = 0; i < model.Count(); ++i) index.AddChain(ChainText(*model.Chains(i)));
    std::vector<std::int32_t> hits;
    std::string letters;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int32_t r = 0; r < c->Alignment.Count(); ++r) {
            letters.clear();
            c->Alignment.Rows(r).AppendLetters(letters);
            index.Hits(letters.data(), letters.size(), hits);
            sum += hits[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Hits)->Name("Association/Hits")->Unit(benchmark::kMillisecond)->MinTime(2.0);

void GemmiScript(benchmark::State& state)
{
    const char* peer = std::getenv("COLMARK_BENCH_PEER");
    if (!peer || !*peer) {
        state.SkipWithError("set COLMARK_BENCH_PEER to bench/peers/peer_gemmi.py to time the gemmi script");
        return;
    }
    const std::string command =
        "cd '" + CaseFolder() + "' && /usr/bin/python3 '" + peer + "' colmark.ini >/dev/null 2>&1";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the gemmi script failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(GemmiScript)
    ->Name("Peer/GemmiScript")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
