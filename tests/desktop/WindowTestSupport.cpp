#include "WindowTestSupport.h"

#include "desktop/StatusWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace orbilog::test {

QString Field(int channel, int reading, bool broken) {
    const QString digits = QStringLiteral("%1%2").arg(channel, 2, 10, QLatin1Char('0')).arg(reading, 3, 10, QLatin1Char('0'));
    int check = 0;
    for (QChar digit : digits) check ^= digit.digitValue();
    if (broken) check ^= 1;
    return digits + QString::number(check, 16).toUpper();
}

QString Row(std::initializer_list<std::pair<int, int>> fields) {
    QString row;
    for (const auto& [channel, reading] : fields) row += Field(channel, reading);
    return row;
}

QString Header(const QString& stamp) {
    return QStringLiteral("UOSAT-2           ") + stamp;
}

QString WriteLog(const QTemporaryDir& folder, const QString& name, const QStringList& lines) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return path;
}

QStringList WindowSnapshot(MainWindow& form) {
    QStringList lines;
    for (const QLineEdit* box : form.findChildren<QLineEdit*>())
        lines.append(QStringLiteral("%1=%2 (stretch %3)").arg(box->objectName(), box->text()).arg(box->font().stretch()));
    lines.append(QStringLiteral("ChartFrame=") + form.ChartFrame->title());
    lines.append(QStringLiteral("chosen=%1").arg(form.ChannelButtons[0]->group()->checkedId()));
    const ChannelChart& chart = form.Chart();
    for (int row = 1; row <= chart.RowCount(); ++row)
        lines.append(QStringLiteral("chart row %1=%2 %3").arg(row).arg(chart.Data(row)).arg(chart.RowLabel(row)));
    if (const StatusWindow* status = form.ShownStatusWindow()) {
        for (const QLabel* line : status->PointLabels) lines.append(QStringLiteral("status ") + line->text());
    } else {
        lines.append(QStringLiteral("no status window"));
    }
    return lines;
}

bool SameStore(const TelemetryStore& a, const TelemetryStore& b) {
    return a.LogPath == b.LogPath && a.FrameRecords == b.FrameRecords && a.FrameLabels == b.FrameLabels &&
           a.DigitalWords == b.DigitalWords && a.CurrentFrame == b.CurrentFrame &&
           a.GoodValueCount == b.GoodValueCount && a.BadValueCount == b.BadValueCount;
}

void ScriptedDialog::SetFileName(const QString& fileName) {
    fileName_ = fileName;
    Calls.append(QStringLiteral("FileName=") + fileName);
}

void ScriptedDialog::SetFilter(const QString& filter) { Calls.append(QStringLiteral("Filter=") + filter); }

void ScriptedDialog::SetFilterIndex(int index) { Calls.append(QStringLiteral("FilterIndex=%1").arg(index)); }

void ScriptedDialog::SetInitDir(const QString& folder) { Calls.append(QStringLiteral("InitDir=") + folder); }

void ScriptedDialog::ShowOpen() {
    Calls.append(QStringLiteral("ShowOpen"));
    fileName_ = Answers.empty() ? QString() : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
}

ThrowawaySettings::ThrowawaySettings() {
    if (!folder_.isValid()) qFatal("no folder for the settings");
    QStandardPaths::setTestModeEnabled(true);
}

void ThrowawaySettings::Use() const {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
}

TestWindow::TestWindow(std::shared_ptr<ThrowawaySettings> settings) : Settings(std::move(settings)) {
    Settings->Use();
    Store = std::make_unique<TelemetryStore>();
    Form = std::make_unique<MainWindow>(*Store);
    auto dialog = std::make_unique<ScriptedDialog>();
    Dialog = dialog.get();
    Form->SetOpenDialog(std::move(dialog));
    Form->SetWarningSink([this](const QString& text) { Warnings.append(text); });
}

void TestWindow::Open(const QString& path) {
    Dialog->Answers.push_back(path);
    Form->OpenAction->trigger();
}

}  // namespace orbilog::test
