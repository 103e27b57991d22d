#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>

#include "desktop/FileDialogs.h"
#include "desktop/ArchiveActions.h"
#include "desktop/Listening.h"
#include "desktop/LogFollowing.h"
#include "desktop/LogOpening.h"
#include "desktop/LogView.h"
#include "desktop/MainWindow.h"
#include "desktop/charts/ChannelChart.h"

namespace orbilog {
class StatusWindow;
}

namespace orbilog::test {

// Logs made to order.

// A field of a raw log: channel, reading and a check character that passes,
// or one that fails when broken is set.
QString Field(int channel, int reading, bool broken = false);

// A row of ten fields, all good, channel and reading pairs in row order.
QString Row(std::initializer_list<std::pair<int, int>> fields);

// A row of the ten channels from first on, all good, each reading `rest`
// but those that `readings` names.
QString RowOfTen(int first, std::initializer_list<std::pair<int, int>> readings = {}, int rest = 1);

// A frame header with the stamp given ("880715 093012").
QString Header(const QString& stamp);

// Writes the lines as a log file in the folder and returns its full path.
QString WriteLog(const QTemporaryDir& folder, const QString& name, const QStringList& lines);

// Three frames, 09:30:12, 09:30:16 and 09:30:20 on 15.07.1988. Channel 2 is
// good in frames 0 and 2 (22.08 and 37.31) and missing in frame 1; channel 3
// is good in frame 0, fails its check in frame 1 and is missing in frame 2;
// channel 1 is -54.64 in frame 0.
QStringList ThreeFrameLog();

// `frames` frames from 10:00:00 on 15.07.1988, secondsApart apart; channel 0
// reads the frame's number, so its values rise from frame to frame.
QStringList RisingLog(int frames, int secondsApart);

// A copy of the project's sample log in the folder: opening a log writes its
// companion file beside it, which must not land in the source tree.
QString SampleCopy(const QTemporaryDir& folder);

// A file's bytes, null when it cannot be read.
QByteArray FileBytes(const QString& path);

// What the windows show.

// What the main window shows of a log, one line per item: every text box
// with its text and font stretch, the chart frame's caption, the chosen
// channel, every chart row with its data and label, and the lines of the
// status window when it is open.
QStringList WindowSnapshot(MainWindow& form);

// The lines of the status window, first point to last.
QStringList StatusLines(const StatusWindow& status);

// Whether two stores hold the same log: path, frames, labels, words, counts.
bool SameStore(const TelemetryStore& a, const TelemetryStore& b);

// What a message box showed.
struct SeenBox {
    QString Title;
    QString Text;
    QString Details;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// Clicks the button of that text in the next message box shown (a modal one,
// which runs an event loop of its own) and keeps what the box showed. The
// timer goes with owner, should no box come.
void AnswerMessageBox(QObject* owner, const QString& button, SeenBox* seen);

// File dialogs that answer from a script and keep what they were asked.
class ScriptedDialogs final : public FileDialogs {
public:
    struct Asked {
        FileDialogs::Kind Kind;
        FileDialogs::Request Request;
    };
    // The answers of the next dialogs, in order; one without paths, and any
    // dialog beyond the script, is a cancel.
    std::deque<Choice> Answers;
    // Every dialog shown, in order.
    QList<Asked> Shown;

    Choice Show(Kind kind, const Request& request) override;
    // The folders the dialogs started in, in order.
    QStringList Folders() const;
};

// The program's settings in a folder of their own, so that no test reads or
// changes the user's: the recent logs, the Open dialog's folder and the
// window's place.
class ThrowawaySettings {
public:
    ThrowawaySettings();
    // Points every settings object made from now on at this folder.
    void Use() const;

private:
    QTemporaryDir folder_;
};

// A main window on its own store, with scripted dialogs and the warnings
// caught in a list instead of message boxes. Each window starts with empty
// settings unless it is given those of an earlier one, as a next run of the
// program would find them.
struct TestWindow {
    std::shared_ptr<ThrowawaySettings> Settings;
    std::unique_ptr<TelemetryStore> Store;
    std::unique_ptr<MainWindow> Form;
    ScriptedDialogs* Dialogs = nullptr;
    QStringList Warnings;

    explicit TestWindow(std::shared_ptr<ThrowawaySettings> settings = std::make_shared<ThrowawaySettings>());
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // File, Open, with the user choosing path ("" cancels).
    void Open(const QString& path);
    // Shows the window and waits until it is drawn.
    void Show();
    // A click on the channel's round button, and the chart drawn and laid out.
    void Choose(int channel);
    ChannelChart& Chart() { return Form->View().Chart(); }
    // Makes every warning fail the test, for tests that expect none.
    void FailOnWarnings();
};

}  // namespace orbilog::test
