// The main window shows one log at a time: a cancelled Open changes
// nothing, another log leaves nothing of the one before, and the busy
// pointer always comes down.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <stdexcept>

#include "telemetry/BusyGuard.h"
#include "desktop/StatusWindow.h"
#include "WindowTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// The logs of the tables, written into the folder by name. "sample" is a
// copy of the project's sample log; "folder" is a folder, which cannot be read.
QString MakeLog(const QTemporaryDir& folder, const QString& name) {
    const QString h1 = Header(QStringLiteral("880715 093012"));
    const QString h2 = Header(QStringLiteral("880715 093016"));
    const QString h3 = Header(QStringLiteral("880715 093020"));
    if (name == u"sample") return SampleCopy(folder);
    if (name == u"folder") {
        QDir(folder.path()).mkdir(name);
        return folder.filePath(name);
    }
    QStringList lines;
    if (name == u"ten channels")  // channels 00 to 09 only, no status word
        lines = {Header(QStringLiteral("990101 120000")), RowOfTen(0, {}, 3)};
    else if (name == u"three frames")  // every channel and status word in frames 0 and 2
        for (const QString& header : {h1, h2, h3}) {
            lines.append(header);
            if (header == h2) continue;
            for (int first = 0; first < 70; first += 10) {
                QString row;
                for (int ch = first; ch < first + 10; ++ch) row += Field(ch, ch < 60 ? 100 + ch : 777);
                lines.append(row);
            }
        }
    else if (name == u"no good row")
        lines = {Header(QStringLiteral("000229 000001")), QStringLiteral("noise")};
    else if (name == u"no header")
        lines = {RowOfTen(0, {}, 5)};
    return WriteLog(folder, name + QStringLiteral(".raw"), lines);
}

}  // namespace

class OneLogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void cancelChangesNothing_data() {
        QTest::addColumn<QString>("log");  // "" for none
        QTest::addColumn<int>("channel");  // -1 for none
        QTest::addColumn<bool>("statusWindow");
        QTest::newRow("before any log") << "" << -1 << false;
        QTest::newRow("a log on screen") << "three frames" << -1 << false;
        QTest::newRow("a log, its chart and the status window") << "three frames" << 1 << true;
        QTest::newRow("the sample, channel 20 charted") << "sample" << 20 << true;
    }

    void cancelChangesNothing() {
        QFETCH(QString, log);
        QFETCH(int, channel);
        QFETCH(bool, statusWindow);
        QTemporaryDir folder;
        TestWindow w;
        if (!log.isEmpty()) w.Open(MakeLog(folder, log));
        if (channel >= 0) w.Form->View().ChannelButtons[channel]->click();
        if (statusWindow) w.Form->DigitalStatusAction->trigger();
        const QStringList shown = WindowSnapshot(*w.Form);
        const TelemetryStore before = *w.Store;
        const QStringList files = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        w.Open(QString());
        QCOMPARE(WindowSnapshot(*w.Form), shown);
        QVERIFY(SameStore(*w.Store, before));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        QVERIFY(w.Form->DigitalStatusAction->isVisible());
        QVERIFY(w.Warnings.isEmpty());
    }

    // The window after a second log must be the window that opening only the
    // second log gives, with the same channel chosen and the status window open.
    void secondLogShowsOnlyItself_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("warnings");  // of the second log
        QTest::newRow("channels 00 to 09 after the sample") << "sample" << "ten channels" << 13 << 0;
        QTest::newRow("status words, then none") << "three frames" << "ten channels" << 2 << 0;
        QTest::newRow("no good row") << "three frames" << "no good row" << 5 << 0;
        QTest::newRow("no frame header") << "three frames" << "no header" << 0 << 1;
        QTest::newRow("a log that cannot be read") << "sample" << "folder" << 40 << 1;
        QTest::newRow("the same log again") << "sample" << "sample" << 0 << 0;
    }

    void secondLogShowsOnlyItself() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, channel);
        QFETCH(int, warnings);
        QTemporaryDir folder;
        const QString secondPath = MakeLog(folder, second);

        TestWindow fresh;
        fresh.Open(secondPath);
        fresh.Form->View().ChannelButtons[channel]->click();
        fresh.Form->DigitalStatusAction->trigger();

        TestWindow w;
        w.Open(MakeLog(folder, first));
        w.Form->View().ChannelButtons[channel]->click();
        w.Form->DigitalStatusAction->trigger();
        StatusWindow* status = w.Form->ShownStatusWindow();
        w.Warnings.clear();
        w.Open(secondPath);

        QCOMPARE(w.Form->ShownStatusWindow(), status);  // the open window was refilled, not replaced
        QCOMPARE(WindowSnapshot(*w.Form), WindowSnapshot(*fresh.Form));
        QVERIFY(SameStore(*w.Store, *fresh.Store));
        QCOMPARE(w.Warnings.size(), warnings);
        QCOMPARE(w.Warnings, fresh.Warnings);
    }

    void busyPointerComesDown_data() {
        QTest::addColumn<QString>("log");  // "" cancels the dialog
        QTest::addColumn<int>("warnings");
        QTest::newRow("complete") << "three frames" << 0;
        QTest::newRow("warning: no frame header") << "no header" << 1;
        QTest::newRow("warning: cannot be read") << "folder" << 1;
        QTest::newRow("cancelled dialog") << "" << 0;
    }

    void busyPointerComesDown() {
        QFETCH(QString, log);
        QFETCH(int, warnings);
        QTemporaryDir folder;
        TestWindow w;
        QList<bool> busyAtWarning;
        w.Form->SetWarningSink([&](const QString&) { busyAtWarning.append(QApplication::overrideCursor() != nullptr); });
        w.Open(log.isEmpty() ? QString() : MakeLog(folder, log));
        QCOMPARE(busyAtWarning, QList<bool>(warnings, false));  // the warning shows the normal pointer
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void busyPointerComesDownOnAnException() {
        TestWindow w;
        StatusFields& fields = w.Form->Fields();
        try {
            const BusyGuard busy(fields);
            QVERIFY(QApplication::overrideCursor() != nullptr);
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("the load failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Idle twice takes down nothing that another part of the program put up.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        {
            const BusyGuard busy(fields);
            fields.SetBusy(false);
        }
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
    }
};

QTEST_MAIN(OneLogTest)
#include "OneLogTest.moc"
