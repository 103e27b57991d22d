/*
 * Records audio from a chosen input into a live log and shows how it goes. Start checks the input
 * and folder, creates the capture and the LiveLog, and routes each block of samples both into the
 * log and into a running sum for the level. A 100 ms timer drives Tick, which shows the level and
 * warns when the input falls silent. Every tenth tick it also works out the decoding rate from the
 * log's statistics. Stop finishes the log and releases the capture, and Failed, closing and
 * destruction all end through it. The folder, input and audio choice persist in QSettings.
 */
#include "desktop/ListenWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/LiveCapture.h"
#include "desktop/LiveLog.h"

namespace orbilog {

namespace {

// Settings keys for the chosen folder, the input id and the keep-audio choice, kept between runs.
const QString FolderKey = QStringLiteral("Listen/Folder");
const QString InputKey = QStringLiteral("Listen/Input");
const QString KeepAudioKey = QStringLiteral("Listen/KeepAudio");
// The meter and the silence check run every 100 ms. The meter's range runs from -60 dBFS to 0.
constexpr int MeterMilliseconds = 100;
constexpr int TicksPerRate = 10;  // the characters per second over the last second
constexpr int MeterFloor = -60;
constexpr int StallTicks = 50;  // of the meter: five seconds without a sample

}  // namespace

// A tool window: it stays over the main window, whose values it feeds.
ListenWindow::ListenWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("ListenWindow"));
    setWindowTitle(QStringLiteral("Listen"));
    auto* grid = new QGridLayout(this);

    auto caption = [this, grid](const QString& text, int row) {
        auto* label = new QLabel(text, this);
        grid->addWidget(label, row, 0);
        return label;
    };
    caption(QStringLiteral("Input:"), 0);
    InputBox = new QComboBox(this);
    InputBox->setObjectName(QStringLiteral("InputBox"));
    grid->addWidget(InputBox, 0, 1, 1, 2);

    caption(QStringLiteral("Folder:"), 1);
    FolderBox = new QLineEdit(this);
    FolderBox->setObjectName(QStringLiteral("FolderBox"));
    FolderBox->setReadOnly(true);
    grid->addWidget(FolderBox, 1, 1);
    FolderButton = new QPushButton(QStringLiteral("Folder…"), this);
    FolderButton->setObjectName(QStringLiteral("FolderButton"));
    grid->addWidget(FolderButton, 1, 2);

    // The audio beside the log, so that a pass can be demodulated again.
    KeepAudioBox = new QCheckBox(QStringLiteral("Keep the audio beside the log (FLAC)"), this);
    KeepAudioBox->setObjectName(QStringLiteral("KeepAudioBox"));
    grid->addWidget(KeepAudioBox, 2, 1, 1, 2);

    caption(QStringLiteral("Level:"), 3);
    LevelMeter = new QProgressBar(this);
    LevelMeter->setObjectName(QStringLiteral("LevelMeter"));
    LevelMeter->setRange(MeterFloor, 0);
    // Starts at the floor, which shows as an empty bar.
    LevelMeter->setValue(MeterFloor);
    LevelMeter->setFormat(QString());
    grid->addWidget(LevelMeter, 3, 1, 1, 2);

    caption(QStringLiteral("Decoded:"), 4);
    StatisticsLabel = new QLabel(StatisticsText(0, 0), this);
    StatisticsLabel->setObjectName(QStringLiteral("StatisticsLabel"));
    grid->addWidget(StatisticsLabel, 4, 1, 1, 2);

    LogLabel = new QLabel(this);
    LogLabel->setObjectName(QStringLiteral("LogLabel"));
    LogLabel->setTextFormat(Qt::PlainText);
    LogLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LogLabel->setWordWrap(true);
    grid->addWidget(LogLabel, 5, 0, 1, 3);
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    StateLabel->setTextFormat(Qt::PlainText);
    StateLabel->setWordWrap(true);
    grid->addWidget(StateLabel, 6, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    StartButton = new QPushButton(QStringLiteral("&Start"), this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StopButton = new QPushButton(QStringLiteral("S&top"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    buttons->addWidget(StartButton);
    buttons->addWidget(StopButton);
    grid->addLayout(buttons, 7, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(480);

    QSettings settings;
    FolderBox->setText(QDir::toNativeSeparators(settings.value(FolderKey).toString()));
    // Keeping the audio defaults to on when nothing is stored.
    KeepAudioBox->setChecked(settings.value(KeepAudioKey, true).toBool());
    connect(KeepAudioBox, &QCheckBox::toggled, this, [](bool keep) { QSettings().setValue(KeepAudioKey, keep); });
    meter_ = new QTimer(this);
    meter_->setInterval(MeterMilliseconds);
    connect(meter_, &QTimer::timeout, this, [this] { Tick(); });
    connect(FolderButton, &QPushButton::clicked, this, [this] { ChooseFolder(); });
    connect(StartButton, &QPushButton::clicked, this, [this] { Start(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { Stop(); });
    // A sound card plugged in or out, a sound server started: the list follows.
    auto* devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::audioInputsChanged, this, [this] { ListInputs(); });
    // Listed once now, then again on each change of devices.
    ListInputs();
    // Starts idle: Stop is disabled and the other controls enabled.
    ShowListening(false);
}

// Nobody is told any more: the main window may be going too.
ListenWindow::~ListenWindow() {
    Started = nullptr;
    Stopped = nullptr;
    Warn = nullptr;
    // Stop finishes any log still being written, with no callback left to tell.
    Stop();
}

QString ListenWindow::StatisticsText(double charactersPerSecond, double passingShare) {
    // The share is a fraction: 0.873 shows as 87 %. The rate keeps one decimal.
    return QStringLiteral("%1 characters/s, %2 % of fields passing")
        .arg(QString::number(charactersPerSecond, 'f', 1), QString::number(100 * passingShare, 'f', 0));
}

QString ListenWindow::LevelText(double dbfs) {
    // An infinite or NaN level reads as silent; Tick gives minus infinity when all the samples are
    // zero.
    if (!std::isfinite(dbfs)) return QStringLiteral("silent");
    return QStringLiteral("%1 dBFS").arg(QString::number(std::round(dbfs), 'f', 0));
}

void ListenWindow::ListInputs() {
    // A relist keeps the current choice. On the first listing the box is empty, so the stored
    // input id is used instead.
    const QByteArray chosen = InputBox->count() > 0 ? InputBox->currentData().toByteArray()
                                                    : QSettings().value(InputKey).toByteArray();
    inputs_ = ListAudioInputs();
    InputBox->clear();
    int at = -1;
    for (const AudioInput& input : inputs_) {
        InputBox->addItem(input.Description, input.Id);
        // The remembered id wins. The default is taken only when nothing matched before it, and a
        // later match of the id overrides it.
        if (input.Id == chosen || (at < 0 && input.Default)) at = InputBox->count() - 1;
    }
    if (at >= 0) InputBox->setCurrentIndex(at);
}

QString ListenWindow::ChooseFolder() {
    // Without an AskForFolder callback, or when the user cancels and gets an empty result, nothing
    // changes and an empty string is returned.
    if (!AskForFolder) return {};
    const QString folder = AskForFolder(QDir::fromNativeSeparators(FolderBox->text()));
    if (folder.isEmpty()) return {};
    FolderBox->setText(QDir::toNativeSeparators(folder));
    QSettings().setValue(FolderKey, folder);
    return folder;
}

bool ListenWindow::Start() {
    if (IsListening()) return true;
    const int index = InputBox->currentIndex();
    if (index < 0 || index >= inputs_.size()) {
        StateLabel->setText(QStringLiteral("No audio input was found."));
        return false;
    }
    QString folder = QDir::fromNativeSeparators(FolderBox->text());
    // An unset or vanished folder asks for one; a cancel makes Start fail with no message.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = ChooseFolder();
    if (folder.isEmpty()) return false;

    // The capture is owned here until it is stored in capture_; the failure path below deletes it.
    LiveCapture* capture = CaptureOf(inputs_[index], this);
    QString reason;
    std::unique_ptr<LiveLog> log = LiveLog::Create(folder, QDateTime::currentDateTimeUtc(), capture->SampleRate(),
                                                   reason, KeepAudioBox->isChecked());
    // The same reason string goes to both calls, and it is shown when either fails.
    if (!log || !capture->Start(reason)) {
        if (log) {  // empty: nothing was captured into them
            const QString path = log->Path(), audio = log->AudioPath();
            // The log is closed before its files are removed.
            log.reset();
            QFile::remove(path);
            if (!audio.isEmpty()) QFile::remove(audio);
        }
        delete capture;
        StateLabel->setText(reason);
        return false;
    }
    // The input is remembered only once listening has really begun.
    QSettings().setValue(InputKey, inputs_[index].Id);
    capture_ = capture;
    log_ = std::move(log);
    logPath_ = log_->Path();
    audioPath_ = log_->AudioPath();
    // Each block adds to the sum of squares and the count that Tick turns into a level, then goes
    // into the log.
    capture_->OnSamples = [this](std::span<const float> samples) {
        for (const float x : samples) sumSquares_ += static_cast<double>(x) * x;
        samples_ += static_cast<std::int64_t>(samples.size());
        log_->Push(samples);
    };
    capture_->OnFailed = [this](const QString& why) { Failed(why); };
    // The counters restart so that the first level and rate cover only this session.
    sumSquares_ = 0;
    samples_ = 0;
    ticks_ = 0;
    silentTicks_ = 0;
    lastSeconds_ = 0;
    lastCharacters_ = 0;
    LogLabel->setText(audioPath_.isEmpty() ? QStringLiteral("Writing %1").arg(QDir::toNativeSeparators(logPath_))
                                           : QStringLiteral("Writing %1 and its audio, %2")
                                                 .arg(QDir::toNativeSeparators(logPath_),
                                                      QFileInfo(audioPath_).fileName()));
    StateLabel->clear();
    StatisticsLabel->setText(StatisticsText(0, 0));
    ShowListening(true);
    FitText();
    meter_->start();
    if (Started) Started(logPath_);
    return true;
}

void ListenWindow::Stop() {
    if (!IsListening()) return;
    meter_->stop();
    capture_->Stop();  // hands over what has arrived
    // The callbacks are cleared so that no samples reach the log, which is destroyed below.
    capture_->OnSamples = nullptr;
    capture_->OnFailed = nullptr;
    // Later: this may run within the capture's own telling of its failure.
    if (auto* object = dynamic_cast<QObject*>(capture_)) object->deleteLater();
    capture_ = nullptr;
    // Finish reports whether the log was written, and its error text is read before the log is
    // destroyed.
    const bool written = log_->Finish();
    const QString error = log_->Error();
    log_.reset();
    // logPath_ and audioPath_ outlive the log, so the names written stay on show after stopping.
    const QString shown = QDir::toNativeSeparators(logPath_);
    LogLabel->setText(audioPath_.isEmpty() ? QStringLiteral("Written %1").arg(shown)
                                           : QStringLiteral("Written %1 and its audio, %2")
                                                 .arg(shown, QFileInfo(audioPath_).fileName()));
    if (!written) StateLabel->setText(QStringLiteral("%1 could not be written: %2").arg(shown, error));
    LevelMeter->setValue(MeterFloor);
    LevelMeter->setFormat(QString());
    ShowListening(false);
    FitText();
    if (Stopped) Stopped(logPath_);
}

void ListenWindow::Failed(const QString& reason) {
    // Stop runs first, so Stopped is called before Warn. The warning then replaces any write error
    // Stop showed.
    Stop();
    const QString warning = QStringLiteral("Listening stopped: %1. The log holds every line completed before.").arg(reason);
    StateLabel->setText(warning);
    FitText();
    if (Warn) Warn(warning);
}

void ListenWindow::Tick() {
    if (!IsListening()) return;
    // The level is the mean square in decibels: a mean of x² of 0.01 gives -20 dBFS. With no
    // samples since the last tick, silent ticks are counted, and the warning is set once, on the
    // fiftieth, which is 5 seconds.
    if (samples_ > 0) {
        const double dbfs = sumSquares_ > 0 ? 10 * std::log10(sumSquares_ / static_cast<double>(samples_))
                                            : -std::numeric_limits<double>::infinity();
        // A level below -60 sits at the floor, while the text still shows its value.
        LevelMeter->setValue(std::isfinite(dbfs) ? std::clamp(static_cast<int>(std::lround(dbfs)), MeterFloor, 0)
                                                 : MeterFloor);
        LevelMeter->setFormat(LevelText(dbfs));
        sumSquares_ = 0;
        samples_ = 0;
        // Sound returning after a stall clears the stall warning.
        if (silentTicks_ >= StallTicks) StateLabel->clear();
        silentTicks_ = 0;
    } else if (++silentTicks_ == StallTicks) {
        // An input switched off gives no error, only no sound; the log so
        // far stays whole, and listening goes on should the sound return.
        StateLabel->setText(QStringLiteral("No sound has come from the input for %1 seconds: is it switched off?")
                                .arg(StallTicks * MeterMilliseconds / 1000));
        FitText();
    }
    // Every tenth tick the rate is measured over the decoder's own seconds since the last measure.
    if (++ticks_ % TicksPerRate != 0) return;
    const modem::DemodStatistics& stats = log_->Statistics();
    const double seconds = stats.Seconds - lastSeconds_;
    // The count may start afresh when the demodulator settles on a polarity.
    const double rate = seconds > 0 && stats.Characters >= lastCharacters_
                            ? static_cast<double>(stats.Characters - lastCharacters_) / seconds
                            : 0;
    // When the count has dropped, the rate shows 0 for that second and the new count becomes the
    // base.
    lastSeconds_ = stats.Seconds;
    lastCharacters_ = stats.Characters;
    StatisticsLabel->setText(StatisticsText(rate, stats.PassingShare()));
    // A write error found while listening is shown, and listening goes on.
    if (!log_->Error().isEmpty())
        StateLabel->setText(QStringLiteral("%1 could not be written: %2")
                                .arg(QDir::toNativeSeparators(logPath_), log_->Error()));
}

// The window grows with the wrapped lines of the log's name and of a
// warning, rather than cut them.
void ListenWindow::FitText() {
    // When the layout wraps text, the height for the current width is used; otherwise the size
    // hint's height.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // The window only grows; a smaller need leaves it as it is.
    if (needed > height()) resize(width(), needed);
}

void ListenWindow::ShowListening(bool listening) {
    // The choices that shape a session are locked while it runs.
    InputBox->setEnabled(!listening);
    FolderButton->setEnabled(!listening);
    KeepAudioBox->setEnabled(!listening);
    StartButton->setEnabled(!listening);
    StopButton->setEnabled(listening);
}

void ListenWindow::closeEvent(QCloseEvent* event) {
    // Closing stops listening and finishes the log before the window closes.
    Stop();
    event->accept();
}

}  // namespace orbilog
