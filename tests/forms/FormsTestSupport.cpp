/*
 * Builds raw log text from fields, rows and headers and writes it to temporary files.
 * ScriptedDialog records each setter call and answers ShowOpen from a queue. TestWindow installs
 * that dialog in the form and collects warnings in a list. Open queues the path before triggering
 * File, Open, so the dialog pops it.
 */
#include "FormsTestSupport.h"

#include <QAction>

#include <QFile>
#include <QTest>

namespace orbilog::test {

// Two-digit channel, then a three-digit reading; the check is the XOR of the five digit values in
// upper-case hex. Field(3, 42): "03042", 0^3^0^4^2 = 5, giving "030425"; broken flips the low bit,
// giving "030424".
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
    // Lines are joined with CRLF, a final CRLF is added, and the text is encoded as Latin-1.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return path;
}

void ScriptedDialog::SetFileName(const QString& fileName) {
    fileName_ = fileName;
    Calls.append(QStringLiteral("FileName=") + fileName);
}

void ScriptedDialog::SetFilter(const QString& filter) { Calls.append(QStringLiteral("Filter=") + filter); }

void ScriptedDialog::SetFilterIndex(int index) { Calls.append(QStringLiteral("FilterIndex=%1").arg(index)); }

void ScriptedDialog::ShowOpen() {
    Calls.append(QStringLiteral("ShowOpen"));
    // An empty queue answers like an empty string: a cancel.
    fileName_ = Answers.empty() ? QString() : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
}

// Store and Form are already built by their member initialisers in declaration order; the raw
// Dialog pointer stays valid while Form owns the dialog.
TestWindow::TestWindow() {
    auto dialog = std::make_unique<ScriptedDialog>();
    Dialog = dialog.get();
    Form->SetCommonDialog1(std::move(dialog));
    Form->SetWarningSink([this](const QString& text) { Warnings.append(text); });
}

void TestWindow::Open(const QString& path) {
    Dialog->Answers.push_back(path);
    Form->MenuFileOpen->trigger();
}

}  // namespace orbilog::test
