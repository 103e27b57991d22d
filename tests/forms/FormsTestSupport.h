#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <initializer_list>
#include <utility>

#include <memory>

#include "CommonDialog1.h"
#include "Form1.h"

namespace orbilog::test {

// A field of a raw log: channel, reading and a check character that passes,
// or one that fails when broken is set.
QString Field(int channel, int reading, bool broken = false);

// A row of ten fields, all good, channel and reading pairs in row order.
QString Row(std::initializer_list<std::pair<int, int>> fields);

// A frame header with the stamp given ("880715 093012").
QString Header(const QString& stamp);

// Writes the lines as a log file in the folder and returns its full path.
QString WriteLog(const QTemporaryDir& folder, const QString& name, const QStringList& lines);

// A file dialog that answers from a script and writes down how it was used.
class ScriptedDialog final : public CommonDialog1 {
public:
    // The answers of the next ShowOpen calls, in order; "" is a cancel.
    std::deque<QString> Answers;
    // Every call: "FileName=...", "Filter=...", "FilterIndex=1", "ShowOpen".
    QStringList Calls;

    void SetFileName(const QString& fileName) override;
    void SetFilter(const QString& filter) override;
    void SetFilterIndex(int index) override;
    void ShowOpen() override;
    QString FileName() const override { return fileName_; }

private:
    QString fileName_;
};

// A main window on its own store, with the scripted dialog and the warnings
// caught in a list instead of message boxes.
struct TestWindow {
    std::unique_ptr<TelemetryStore> Store = std::make_unique<TelemetryStore>();
    std::unique_ptr<Form1> Form = std::make_unique<Form1>(*Store);
    ScriptedDialog* Dialog = nullptr;
    QStringList Warnings;

    TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // File, Open, with the user choosing path ("" cancels).
    void Open(const QString& path);
};

}  // namespace orbilog::test
