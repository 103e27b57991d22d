/*
 * Test helpers for the desktop windows. They build log text field by field, write it to disk,
 * describe a main window as comparable lines, answer message boxes and file dialogs, and keep
 * settings in a temporary folder. TestWindow ties these together: it points settings at the
 * throwaway folder before the main window exists, then gives the window its own store, scripted
 * dialogs and a warning collector.
 */
#include "WindowTestSupport.h"

#include "desktop/StatusWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTime>
#include <QTimer>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace orbilog::test {

QString Field(int channel, int reading, bool broken) {
    // Two digits of channel and three of reading, then one check digit. Channel 3, reading 500
    // gives "03500"; the XOR of its digits is 6, so "035006", or "035007" when broken.
    const QString digits = QStringLiteral("%1%2").arg(channel, 2, 10, QLatin1Char('0')).arg(reading, 3, 10, QLatin1Char('0'));
    int check = 0;
    for (QChar digit : digits) check ^= digit.digitValue();
    // Flipping the lowest bit guarantees the check no longer matches the digits.
    if (broken) check ^= 1;
    // XOR of digit values 0 to 9 stays within 0 to 15, so it is always a single hex digit.
    return digits + QString::number(check, 16).toUpper();
}

QString Row(std::initializer_list<std::pair<int, int>> fields) {
    QString row;
    for (const auto& [channel, reading] : fields) row += Field(channel, reading);
    return row;
}

QString RowOfTen(int first, std::initializer_list<std::pair<int, int>> readings, int rest) {
    QString row;
    for (int channel = first; channel < first + 10; ++channel) {
        int reading = rest;
        // If a channel is named twice, the later pair wins, because each match overwrites the
        // reading.
        for (const auto& [named, value] : readings)
            if (named == channel) reading = value;
        row += Field(channel, reading);
    }
    return row;
}

QString Header(const QString& stamp) {
    return QStringLiteral("UOSAT-2           ") + stamp;
}

QString WriteLog(const QTemporaryDir& folder, const QString& name, const QStringList& lines) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    // Each line, the last one included, ends in CRLF, and the text is stored as Latin-1.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return path;
}

// Three frames four seconds apart. The second has channel 12 where 2 stood and a broken check on
// channel 3. The third has channel 13 in place of 3.
QStringList ThreeFrameLog() {
    return {Header(QStringLiteral("880715 093012")),
            Row({{0, 999}, {1, 90}, {2, 600}, {3, 500}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}),
            Header(QStringLiteral("880715 093016")),
            Field(0, 1) + Field(1, 1) + Field(12, 1) + Field(3, 500, true) + Field(4, 1) + Field(5, 1) + Field(6, 1) +
                Field(7, 1) + Field(8, 1) + Field(9, 1),
            Header(QStringLiteral("880715 093020")),
            Row({{0, 1}, {1, 1}, {2, 700}, {13, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}})};
}

QStringList RisingLog(int frames, int secondsApart) {
    QStringList lines;
    for (int frame = 0; frame < frames; ++frame) {
        // Stamps count from 10:00:00, so frame 3 at 4 seconds apart reads "880715 100012".
        lines.append(Header(QStringLiteral("880715 ") +
                            QTime(10, 0).addSecs(frame * secondsApart).toString(QStringLiteral("HHmmss"))));
        // Channel 0 carries the frame's index, so its values rise by one per frame.
        lines.append(RowOfTen(0, {{0, frame}}));
    }
    return lines;
}

QString SampleCopy(const QTemporaryDir& folder) {
    const QString copy = folder.filePath(QStringLiteral("uo11-sample.raw"));
    // Copied once per folder; later calls reuse the copy already there.
    if (!QFile::exists(copy)) QFile::copy(QStringLiteral(ORBILOG_SAMPLES_DIR "/uo11-sample.raw"), copy);
    return copy;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList WindowSnapshot(MainWindow& form) {
    QStringList lines;
    for (const QLineEdit* box : form.findChildren<QLineEdit*>())
        lines.append(QStringLiteral("%1=%2 (stretch %3)").arg(box->objectName(), box->text()).arg(box->font().stretch()));
    lines.append(QStringLiteral("ChartFrame=") + form.View().ChartFrame->title());
    // All channel buttons share one group, so the first button's group gives the checked id.
    lines.append(QStringLiteral("chosen=%1").arg(form.View().ChannelButtons[0]->group()->checkedId()));
    const ChannelChart& chart = form.View().Chart();
    for (int row = 1; row <= chart.RowCount(); ++row)
        lines.append(QStringLiteral("chart row %1=%2 %3").arg(row).arg(chart.Data(row)).arg(chart.RowLabel(row)));
    if (const StatusWindow* status = form.ShownStatusWindow()) {
        for (const QString& line : StatusLines(*status)) lines.append(QStringLiteral("status ") + line);
    } else {
        lines.append(QStringLiteral("no status window"));
    }
    return lines;
}

QStringList StatusLines(const StatusWindow& status) {
    QStringList lines;
    for (const QLabel* line : status.PointLabels) lines.append(line->text());
    return lines;
}

bool SameStore(const TelemetryStore& a, const TelemetryStore& b) {
    return a.LogPath == b.LogPath && a.FrameRecords == b.FrameRecords && a.FrameLabels == b.FrameLabels &&
           a.DigitalWords == b.DigitalWords && a.CurrentFrame == b.CurrentFrame &&
           a.GoodValueCount == b.GoodValueCount && a.BadValueCount == b.BadValueCount;
}

void AnswerMessageBox(QObject* owner, const QString& button, SeenBox* seen) {
    auto* timer = new QTimer(owner);
    // Polls every 10 ms until a message box is the active modal widget. The timer then stops, so
    // only the first box is answered.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->stop();
        *seen = {box->windowTitle(), box->text(), box->detailedText(), box->icon()};
        for (QAbstractButton* choice : box->buttons())
            if (choice->text().remove(u'&') == button) choice->click();
    });
    timer->start(10);
}

FileDialogs::Choice ScriptedDialogs::Show(Kind kind, const Request& request) {
    // Every request is recorded, even once the answers have run out.
    Shown.append({kind, request});
    // An empty queue answers with a default Choice.
    if (Answers.empty()) return {};
    Choice answer = Answers.front();
    Answers.pop_front();
    return answer;
}

QStringList ScriptedDialogs::Folders() const {
    QStringList folders;
    for (const Asked& asked : Shown) folders.append(asked.Request.Folder);
    return folders;
}

ThrowawaySettings::ThrowawaySettings() {
    if (!folder_.isValid()) qFatal("no folder for the settings");
    // Test mode sends QStandardPaths locations away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void ThrowawaySettings::Use() const {
    // Both formats point at the folder, so settings land there whichever format the code uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
}

TestWindow::TestWindow(std::shared_ptr<ThrowawaySettings> settings) : Settings(std::move(settings)) {
    // This must come before MainWindow is built, so the window reads and writes the throwaway
    // settings.
    Settings->Use();
    Store = std::make_unique<TelemetryStore>();
    Form = std::make_unique<MainWindow>(*Store);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The raw pointer stays usable because the form owns the dialogs for as long as Form lives.
    Dialogs = dialogs.get();
    Form->SetFileDialogs(std::move(dialogs));
    Form->SetWarningSink([this](const QString& text) { Warnings.append(text); });
}

void TestWindow::Open(const QString& path) {
    // An empty path queues an empty list of files, as when the dialog is cancelled. The answer
    // must be queued before the action runs, because the action asks for it.
    Dialogs->Answers.push_back({path.isEmpty() ? QStringList() : QStringList{path}, 0});
    Form->Opening().OpenAction->trigger();
}

void TestWindow::Show() {
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get())) qFatal("the window does not show");
}

void TestWindow::Choose(int channel) {
    Form->View().ChannelButtons[channel]->click();
    QTest::qWait(20);  // the chart draws its rows and lays itself out
}

void TestWindow::FailOnWarnings() {
    // This replaces the collecting sink, so warnings stop being appended to Warnings.
    Form->SetWarningSink([](const QString& text) { QFAIL(qPrintable(text)); });
}

}  // namespace orbilog::test
