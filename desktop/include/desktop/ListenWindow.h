#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "desktop/AudioInputs.h"
#include "modem/Demodulator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orbilog {

class LiveCapture;
class LiveLog;

// File, Listen…: an audio input demodulated as it comes in, into a new log
// in a chosen folder named by the moment it began (UTC), with its audio kept
// beside it as FLAC unless that is switched off. Shows the input's level and
// what the demodulator makes of it; Stop ends the log, every line of it
// written, and so does an input that fails (with a warning). The folder,
// the input and the switch are kept in the settings.
class ListenWindow : public QWidget {
    Q_OBJECT

public:
    explicit ListenWindow(QWidget* parent = nullptr);
    ~ListenWindow() override;

    // Asks for the folder of the logs, starting in start; empty after a cancel.
    std::function<QString(const QString& start)> AskForFolder;
    // Told when a log was begun, and when it is complete.
    std::function<void(const QString& log)> Started;
    std::function<void(const QString& log)> Stopped;
    // Told why listening stopped when the input failed.
    std::function<void(const QString& warning)> Warn;

    // Lists the system's audio inputs, keeping the one chosen.
    void ListInputs();
    // As the buttons: true when listening began.
    bool Start();
    void Stop();
    bool IsListening() const { return log_ != nullptr; }
    // The log being written, or the last one; and its audio, empty when
    // not kept.
    QString LogPath() const { return logPath_; }
    QString AudioPath() const { return audioPath_; }

    // "12.4 characters/s, 97 % of fields passing", the same in every locale.
    static QString StatisticsText(double charactersPerSecond, double passingShare);
    // The meter's text: "-23 dBFS", or "silent" for samples of zero alone.
    static QString LevelText(double dbfs);

    QComboBox* InputBox = nullptr;  // each item's data: the input's id
    QLineEdit* FolderBox = nullptr;
    QPushButton* FolderButton = nullptr;
    QCheckBox* KeepAudioBox = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* StopButton = nullptr;
    QProgressBar* LevelMeter = nullptr;  // dBFS, -60 to 0
    QLabel* StatisticsLabel = nullptr;
    QLabel* LogLabel = nullptr;    // the log being written
    QLabel* StateLabel = nullptr;  // what went wrong, or how the last log ended

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString ChooseFolder();
    void Tick();
    void ShowListening(bool listening);
    void FitText();
    void Failed(const QString& reason);

    QList<AudioInput> inputs_;
    LiveCapture* capture_ = nullptr;
    std::unique_ptr<LiveLog> log_;
    QString logPath_;
    QString audioPath_;
    QTimer* meter_ = nullptr;
    double sumSquares_ = 0;  // of the samples since the meter was last drawn
    std::int64_t samples_ = 0;
    int ticks_ = 0;
    int silentTicks_ = 0;  // meter ticks since the last samples came
    double lastSeconds_ = 0;           // audio taken when the rate was last shown
    std::uint64_t lastCharacters_ = 0;  // and characters received by then
};

}  // namespace orbilog
