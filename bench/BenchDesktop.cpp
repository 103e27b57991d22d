// The desktop program under load, offscreen: File, Open of a 501-frame log
// through to idle, a channel click that fills the chart with 501 points, the
// chart redrawn while the user zooms and pans, and the chart saved as PNG,
// next to orbilog-decode and the bare load on the same file in the same run.
//
//   bash scripts/bench-desktop.sh
// The log is ORBILOG_BENCH_LOG, or a generated one of 20 MB.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "desktop/charts/ChartImage.h"
#include "desktop/FileDialogs.h"
#include "desktop/ArchiveActions.h"
#include "desktop/Listening.h"
#include "desktop/LogFollowing.h"
#include "desktop/LogOpening.h"
#include "desktop/LogView.h"
#include "desktop/MainWindow.h"
#include "desktop/charts/ChannelChart.h"
#include "desktop/HistoryWindow.h"
#include "desktop/PassList.h"
#include "desktop/charts/TrendChart.h"
#include "BenchLog.h"
#include "telemetry/Telemetry.h"

extern char** environ;

namespace {

using namespace orbilog;


// File dialogs that always answer the benchmark's log.
class FixedDialogs final : public FileDialogs {
public:
    Choice Show(Kind, const Request&) override { return {{QString::fromStdString(LogPath())}, 0}; }
};

// The main window, shown, on its own store, opening the benchmark's log.
struct Window {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    std::unique_ptr<MainWindow> Form = std::make_unique<MainWindow>(*Store);

    Window() {
        Form->SetFileDialogs(std::make_unique<FixedDialogs>());
        Form->SetWarningSink([](const QString&) {});
        Form->show();
        QApplication::processEvents();
    }
    ~Window() {
        // The companion file the Open command creates beside the log.
        std::error_code ignored;
        std::filesystem::remove(LogPath() + ".ana", ignored);
    }
    void Open() {
        Form->Opening().OnOpen();
        QApplication::processEvents();  // through to idle: the window redrawn
    }
};

void BM_WindowOpen(benchmark::State& state) {
    Window window;
    for (auto _ : state) window.Open();
    state.counters["frames"] = window.Store->CurrentFrame + 1;
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// orbilog-decode as a whole process, its JSON thrown away.
void BM_HeadlessDecode(benchmark::State& state) {
    const std::string path = LogPath();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(ORBILOG_DECODE_PATH), const_cast<char*>(path.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, ORBILOG_DECODE_PATH, &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start orbilog-decode");
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("orbilog-decode failed");
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_HeadlessDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load alone, in process, into a sink that keeps only last texts.
class LastTexts final : public StatusFields {
public:
    void Write(FieldId, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
    void SetBusy(bool) override {}
    bool WantsEveryWrite() const override { return false; }
};

void BM_BareLoad(benchmark::State& state) {
    auto store = std::make_unique<TelemetryStore>();
    LastTexts fields;
    for (auto _ : state) {
        ResetTelemetry(*store);
        benchmark::DoNotOptimize(LoadRawLog(*store, fields, LogPath()).Result);
    }
}
BENCHMARK(BM_BareLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A channel click on the loaded log: the caption and 501 points, then the
// events that follow it, the chart's redraw among them.
void BM_ChartFill(benchmark::State& state) {
    Window window;
    window.Open();
    std::int16_t channel = 0;
    for (auto _ : state) {
        window.Form->View().ChartChannel(channel);
        QApplication::processEvents();
        channel = static_cast<std::int16_t>((channel + 1) % AnalogChannels);
    }
    state.counters["points"] = window.Store->CurrentFrame + 1;
}
BENCHMARK(BM_ChartFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// Each step, as a user at the chart: three wheel notches in, Shift+Right,
// Shift+Left, three notches out; each drawn before the next.
void ZoomAndPan(benchmark::State& state, QAbstractScrollArea& chart) {
    QWidget* plot = chart.viewport();
    const QPointF middle(plot->width() / 2.0, plot->height() / 2.0);
    auto wheel = [&](int notches) {
        QWheelEvent event(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &event);
    };
    auto pan = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ShiftModifier);
        QApplication::sendEvent(&chart, &event);
    };
    int step = 0;
    for (auto _ : state) {
        switch (step++ % 8) {
            case 0: case 1: case 2: wheel(1); break;
            case 3: pan(Qt::Key_Right); break;
            case 4: pan(Qt::Key_Left); break;
            default: wheel(-1); break;
        }
        QApplication::processEvents();
    }
}

// One step of a user exploring the charted channel, then the events that
// follow it through to the redrawn chart: three notches of the wheel in, a
// pan to the right and back, three notches out, over and over.
void BM_ChartZoomPan(benchmark::State& state) {
    Window window;
    window.Open();
    window.Form->View().ChartChannel(0);
    QApplication::processEvents();
    ChannelChart& chart = window.Form->View().Chart();
    QWidget* plot = chart.viewport();
    PaintCounter counter;
    plot->installEventFilter(&counter);
    ZoomAndPan(state, chart);
    state.counters["points"] = chart.RowCount();
    state.counters["paints_per_step"] = benchmark::Counter(counter.Paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChartZoomPan)->Unit(benchmark::kMillisecond)->UseRealTime();

// Save Image of the charted channel as a PNG at the size shown.
void BM_ChartSavePng(benchmark::State& state) {
    Window window;
    window.Open();
    window.Form->View().ChartChannel(0);
    QApplication::processEvents();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.png"));
    for (auto _ : state) {
        if (!SaveChartImage(window.Form->View().Chart(), path).isEmpty()) state.SkipWithError("cannot save");
    }
}
BENCHMARK(BM_ChartSavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The history window on an archive of many passes (ORBILOG_BENCH_ARCHIVE;
// skipped without one).
std::string ArchivePath() {
    const char* path = std::getenv("ORBILOG_BENCH_ARCHIVE");
    return path ? path : "";
}

// Open Archive through to the list shown: the archive recognised and
// opened, its passes read and listed, the window drawn.
void BM_HistoryOpenList(benchmark::State& state) {
    if (ArchivePath().empty()) return state.SkipWithError("no ORBILOG_BENCH_ARCHIVE");
    Window window;
    FixedDialogs dialogs;
    HistoryWindow history(window.Store->ChannelTable, [](const QString&, int) {}, dialogs);
    history.show();
    for (auto _ : state) {
        auto reader = std::make_unique<archive::ArchiveReader>(ArchivePath());
        history.List().SetPasses(reader->Passes());
        QApplication::processEvents();
    }
    state.counters["passes"] = history.List().RowCount();
}
BENCHMARK(BM_HistoryOpenList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first trend of a freshly opened archive, which also reads every
// frame's stamp once.
void BM_HistoryFirstTrend(benchmark::State& state) {
    if (ArchivePath().empty()) return state.SkipWithError("no ORBILOG_BENCH_ARCHIVE");
    for (auto _ : state) {
        archive::ArchiveReader reader(ArchivePath());
        benchmark::DoNotOptimize(reader.Trend(46).size());
    }
}
BENCHMARK(BM_HistoryFirstTrend)->Unit(benchmark::kMillisecond)->UseRealTime();

// The history window shown at a size, on the benchmark's archive.
struct ShownHistory {
    Window Main;
    FixedDialogs Dialogs;
    HistoryWindow History{Main.Store->ChannelTable, [](const QString&, int) {}, Dialogs};

    explicit ShownHistory(const QSize& size) {
        History.resize(size);
        History.show();
        History.SetArchive(std::make_unique<archive::ArchiveReader>(ArchivePath()));
        QApplication::processEvents();
    }
};

// Choosing a channel in the open history window: its values over every
// pass read, thinned and drawn.
void BM_HistoryTrend(benchmark::State& state) {
    if (ArchivePath().empty()) return state.SkipWithError("no ORBILOG_BENCH_ARCHIVE");
    ShownHistory shown(QSize(1400, 900));
    HistoryWindow& history = shown.History;
    int channel = 0;
    for (auto _ : state) {
        history.ShowChannel(channel);
        QApplication::processEvents();
        channel = (channel + 1) % AnalogChannels;
    }
    state.counters["values"] = static_cast<double>(history.Chart().Points().size());
}
BENCHMARK(BM_HistoryTrend)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zoom and pan steps on the trend of channel 46, as on the pass chart.
void BM_HistoryZoomPan(benchmark::State& state) {
    if (ArchivePath().empty()) return state.SkipWithError("no ORBILOG_BENCH_ARCHIVE");
    ShownHistory shown(QSize(1400, 900));
    HistoryWindow& history = shown.History;
    TrendChart& chart = history.Chart();
    ZoomAndPan(state, chart);
    state.counters["values"] = static_cast<double>(chart.Points().size());
}
BENCHMARK(BM_HistoryZoomPan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The history window resized by the user, by turns smaller and larger, each
// size laid out and drawn before the next: the trend and the list of every
// pass fitted to the new size.
void BM_HistoryResize(benchmark::State& state) {
    if (ArchivePath().empty()) return state.SkipWithError("no ORBILOG_BENCH_ARCHIVE");
    ShownHistory shown(HistoryWindow::DefaultSize());
    HistoryWindow& history = shown.History;
    bool smaller = true;
    for (auto _ : state) {
        history.resize(smaller ? QSize(1000, 650) : HistoryWindow::DefaultSize());
        QApplication::processEvents();
        smaller = !smaller;
    }
    state.counters["passes"] = history.List().RowCount();
}
BENCHMARK(BM_HistoryResize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The trend of a restless channel resized in the same way, without an
// archive: 2,000 passes of 250 values, each pass's values spread over the
// whole scale, so that the line thinned per pixel column runs up and down
// the plot's full height in every column.
void BM_TrendResizeRestless(benchmark::State& state) {
    std::vector<archive::TrendPoint> points;
    std::uint32_t noise = 1;
    for (std::int64_t pass = 0; pass < 2000; ++pass) {
        for (int frame = 0; frame < 250; ++frame) {
            noise = noise * 1664525u + 1013904223u;
            points.push_back({pass * 3 * 3600 + frame * 4, pass + 1, frame, static_cast<double>(noise >> 22)});
        }
    }
    TrendChart chart;
    chart.resize(1000, 500);
    chart.show();
    chart.SetTrend(std::move(points), QStringLiteral("restless"));
    QApplication::processEvents();
    bool smaller = true;
    for (auto _ : state) {
        chart.resize(smaller ? QSize(900, 450) : QSize(1000, 500));
        QApplication::processEvents();
        smaller = !smaller;
    }
    state.counters["drawn"] = static_cast<double>(chart.Drawn().Points.size());
}
BENCHMARK(BM_TrendResizeRestless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);  // the recent logs go to a test folder, not the user's settings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
