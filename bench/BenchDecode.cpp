// Google Benchmark timings of the decoding library. The load benchmarks read
// the log named by ORBILOG_BENCH_LOG; without it they generate a 20 MB log
// of the same kind in a temporary folder (scripts/bench.sh passes the 200 MB one).

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchLog.h"
#include "telemetry/Telemetry.h"

namespace {

using namespace orbilog;

// Status fields that keep nothing: the load's own cost is what is timed.
// everyWrite: whether they ask for every write, as a window that redraws
// would, or only for the last texts, as orbilog-decode does.
class DiscardingFields : public StatusFields {
public:
    explicit DiscardingFields(bool everyWrite = true) : everyWrite_(everyWrite) {}
    void Write(FieldId, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return everyWrite_; }

private:
    bool everyWrite_;
};


std::int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

void BM_LoadRawLog(benchmark::State& state) {
    const std::string path = LogPath();
    auto store = std::make_unique<TelemetryStore>();
    DiscardingFields fields(state.range(0) != 0);
    for (auto _ : state) {
        ResetTelemetry(*store);
        const LoadOutcome outcome = LoadRawLog(*store, fields, path);
        benchmark::DoNotOptimize(outcome.Result);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_LoadRawLog)->ArgName("everyWrite")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parser fed from memory: the load without the file reads.
void BM_ParseFromMemory(benchmark::State& state) {
    std::ifstream in(LogPath(), std::ios::binary);
    std::string log;
    log.resize(64u << 20);
    in.read(log.data(), static_cast<std::streamsize>(log.size()));
    log.resize(static_cast<std::size_t>(in.gcount()));
    auto store = std::make_unique<TelemetryStore>();
    DiscardingFields fields(false);
    for (auto _ : state) {
        ResetTelemetry(*store);
        RawLogParser parser(*store, fields);
        parser.Feed(log);
        benchmark::DoNotOptimize(parser.Finish().Result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_ParseFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string MakeRow(int first, int reading, bool damaged) {
    std::string row;
    for (int ch = first; ch < first + 10; ++ch) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d%03d", ch, (reading + ch * 7) % 1000);
        int check = 0;
        for (int i = 0; i < 5; ++i) check ^= text[i] - '0';
        row.append(text, 5);
        row += "0123456789ABCDEF"[check];
    }
    if (damaged) row[20] = ' ';
    return row;
}

void BM_DecodeRow(benchmark::State& state) {
    const bool damaged = state.range(0) != 0;
    std::string rows[7];
    for (int k = 0; k < 7; ++k) rows[k] = MakeRow(k * 10, 100 + k, damaged);
    auto store = std::make_unique<TelemetryStore>();
    ResetTelemetry(*store);
    DiscardingFields fields;
    int k = 0;
    for (auto _ : state) {
        DecodeRow(*store, fields, rows[k]);
        k = k == 6 ? 0 : k + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeRow)->Arg(0)->Arg(1);

void BM_PlainDecimalText(benchmark::State& state) {
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainDecimalText(CalibratedValue(x % 60, x % 1000), "."));
        x += 7;
    }
}
BENCHMARK(BM_PlainDecimalText);

}  // namespace

BENCHMARK_MAIN();
