// The usual ways of opening a log: a LOG on the command line, a drop on the
// window, the recent logs of the File menu, the Open dialog's folder; the
// window's place kept between runs; the keyboard.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/InfoWindow.h"
#include "WindowTestSupport.h"
#include "desktop/WindowPlacement.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// Builds a log of one header and one row with `reading` on channel 0. Each log gets its own
// reading, so a test can tell which log is on screen: recentLogsNewestFirst finds reading 4
// through CalibratedValue(0, 4).
QStringList SmallLog(int reading) {
    return {Header(QStringLiteral("880715 093012")), RowOfTen(0, {{0, reading}})};
}

// True only when every value box, the frame count box and the date box are all blank. A failed
// open must leave the window in this state.
bool AllValuesEmpty(const MainWindow& form) {
    for (const QLineEdit* box : form.View().ValueBoxes)
        if (!box->text().isEmpty()) return false;
    return form.View().FrameCountBox->text().isEmpty() && form.View().DateBox->text().isEmpty();
}

// Gives the paths held by the visible recent actions, in menu order. Hidden actions are skipped,
// so an empty result means the menu lists no log.
QStringList RecentEntries(const MainWindow& form) {
    QStringList paths;
    for (const QAction* entry : form.Opening().RecentActions)
        if (entry->isVisible()) paths.append(entry->data().toString());
    return paths;
}

// Drags the URLs over the middle of the control and drops them there, as the
// window system's drag reaches the window: to the deepest widget under the
// pointer that takes drops, or the window. Lets the drop's work run.
bool Drop(MainWindow& form, const QList<QUrl>& urls, QWidget* over = nullptr) {
    // Without a control, the drop lands on value box 30, so ValueBoxes must hold at least 31
    // boxes.
    if (over == nullptr) over = form.View().ValueBoxes[30];
    QMimeData data;
    data.setUrls(urls);
    // The point is taken in window coordinates so that childAt finds whatever widget lies on top
    // there, which need not be `over` itself.
    const QPoint inWindow = over->mapTo(&form, over->rect().center());
    QWidget* target = form.childAt(inWindow);
    // childAt gives null when the point falls on the window's own area with no child under it.
    if (target == nullptr) target = &form;
    while (!target->isWindow() && !target->acceptDrops()) target = target->parentWidget();
    // Drag events carry positions local to their receiver, so the point is mapped back into the
    // target's coordinates.
    const QPointF at = target->mapFrom(&form, inWindow);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter means no drop would follow; false lets the caller's QVERIFY fail there.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The move is accepted before it is sent, as after a successful enter, so only a target that
    // ignores it explicitly stops the drop.
    move.accept();
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Runs whatever the drop queued before the caller inspects the window and its warnings.
    QCoreApplication::processEvents();
    return true;
}

}  // namespace

class OpenWaysTest : public QObject {
    Q_OBJECT

private slots:
    // Numbers must format with a '.' decimal point whatever the machine's locale, as the expected
    // texts such as "-917.7" need.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // orbilog LOG: what main does with the command line once the window is up.
    void logOnTheCommandLine_data() {
        QTest::addColumn<QString>("given");  // relative to the folder
        QTest::addColumn<QString>("warning");  // what a warning holds, "" for none
        QTest::newRow("a good log, relative path") << "logs/good.raw" << "";
        QTest::newRow("a missing log") << "logs/missing.raw" << " could not be read: ";
        // The folder exists but is no file, and the test expects the same warning as for a missing
        // log.
        QTest::newRow("a folder") << "logs" << " could not be read: ";
    }

    void logOnTheCommandLine() {
        QFETCH(QString, given);
        QFETCH(QString, warning);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("logs")));
        WriteLog(folder, QStringLiteral("logs/good.raw"), SmallLog(999));
        // The current folder moves into the temporary folder so the relative argument resolves
        // there. It is set back right after the open.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));

        // Every row, including the missing log and the folder, must parse as Run with a LogPath,
        // so parsing alone does not reject a path that cannot be read.
        const CommandLine command = ParseCommandLine({given.toStdString()});
        QCOMPARE(command.Action, CommandLine::Kind::Run);
        QVERIFY(command.LogPath.has_value());
        TestWindow w;
        // Turns the parsed std::string back into a QString with the file-system encoding before
        // opening.
        w.Form->Opening().OpenLog(QFile::decodeName(command.LogPath->c_str()));
        QDir::setCurrent(before);

        // Even when given relative, the path box must show the absolute path; for example,
        // "logs/good.raw" is expected as the temporary folder plus "/logs/good.raw".
        const QString full = folder.filePath(given);
        // The full path, as the dialog gives it; none for what could not be read.
        QCOMPARE(w.Form->View().PathBox->text(), warning.isEmpty() ? full : QString());
        if (warning.isEmpty()) {
            QVERIFY(w.Warnings.isEmpty());
            QCOMPARE(w.Form->View().ValueBoxes[0]->text(), QStringLiteral("-917.7"));
            // A good open leaves a file with ".ana" added beside the log.
            QVERIFY(QFileInfo(full + ".ana").isFile());
            QCOMPARE(RecentEntries(*w.Form), QStringList{full});
        } else {
            QCOMPARE(w.Warnings.size(), 1);
            // The warning must hold both the phrase and the path in native separators, so on
            // Windows the path appears with backslashes.
            QVERIFY2(w.Warnings[0].contains(warning) && w.Warnings[0].contains(QDir::toNativeSeparators(full)),
                     qPrintable(w.Warnings[0]));
            QVERIFY(AllValuesEmpty(*w.Form));
            QVERIFY(!QFileInfo::exists(full + ".ana"));  // nothing left beside a name that is no log
            QVERIFY(RecentEntries(*w.Form).isEmpty());
        }
        // On either outcome no override cursor may remain set after the open.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void drop_data() {
        QTest::addColumn<QStringList>("dropped");  // names in the folder, or URLs with a scheme
        QTest::addColumn<QString>("refusal");      // "" when the file is opened
        QTest::newRow("one file") << QStringList{"b.raw"} << "";
        QTest::newRow("a folder") << QStringList{"sub"} << "is a folder";
        QTest::newRow("two files") << QStringList{"b.raw", "c.raw"} << "one log file at a time";
        // A URL with a scheme other than file is not a local file and must be refused.
        QTest::newRow("not on this computer") << QStringList{"https://example.org/b.raw"} << "on this computer";
    }

    void drop() {
        QFETCH(QStringList, dropped);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        // The three logs carry different readings (999, 500, 100), so their window snapshots
        // differ.
        const QString first = WriteLog(folder, QStringLiteral("a.raw"), SmallLog(999));
        WriteLog(folder, QStringLiteral("b.raw"), SmallLog(500));
        WriteLog(folder, QStringLiteral("c.raw"), SmallLog(100));
        TestWindow w;
        w.Open(first);
        // This snapshot of the first log lets a refused drop be shown to leave the window as it
        // was.
        const QStringList shown = WindowSnapshot(*w.Form);

        QList<QUrl> urls;
        for (const QString& name : dropped)
            urls.append(name.contains(u':') ? QUrl(name) : QUrl::fromLocalFile(folder.filePath(name)));
        // Drop is true even for refused rows: the drag must be accepted, and the refusal arrives
        // afterwards as a single warning.
        QVERIFY(Drop(*w.Form, urls));

        if (refusal.isEmpty()) {
            QVERIFY(w.Warnings.isEmpty());
            QCOMPARE(w.Form->View().PathBox->text(), folder.filePath(dropped[0]));
            // An accepted drop must leave the window exactly as opening the same file the usual
            // way does, compared through a second window.
            TestWindow opened;
            opened.Open(folder.filePath(dropped[0]));
            QCOMPARE(WindowSnapshot(*w.Form), WindowSnapshot(*opened.Form));
        } else {
            QCOMPARE(w.Warnings.size(), 1);
            QVERIFY2(w.Warnings[0].contains(refusal), qPrintable(w.Warnings[0]));
            QCOMPARE(WindowSnapshot(*w.Form), shown);
        }
    }

    void dropAnywhere_data() {
        QTest::addColumn<QString>("control");  // the object name of the control dropped on
        QTest::newRow("the chart") << "ChannelChart";
        QTest::newRow("the chart's frame") << "ChartFrame";
        QTest::newRow("a value box") << "ValueBox(7)";
        QTest::newRow("a channel's name") << "ChannelName(45)";
        QTest::newRow("the strip") << "DateBox";
        QTest::newRow("the path") << "PathBox";
    }

    // A drop anywhere on the window opens the file, a third of it the chart.
    void dropAnywhere() {
        QFETCH(QString, control);
        QTemporaryDir folder;
        const QString log = WriteLog(folder, QStringLiteral("b.raw"), SmallLog(500));
        TestWindow w;
        w.FailOnWarnings();
        // The window is shown so its layout places the controls, letting childAt find the named
        // control at its real position.
        w.Show();
        auto* over = w.Form->findChild<QWidget*>(control);
        QVERIFY(over);
        // Drop passes the events to the deepest widget under the control's centre that takes
        // drops, or else to the window. Any of these controls must therefore end in the file being
        // opened.
        QVERIFY(Drop(*w.Form, {QUrl::fromLocalFile(log)}, over));
        QCOMPARE(w.Form->View().PathBox->text(), log);
    }

    void recentLogsNewestFirst() {
        QTemporaryDir folder;
        QStringList logs;
        // The six logs read 1 to 6 on channel 0.
        for (int i = 1; i <= 6; ++i) logs.append(WriteLog(folder, QStringLiteral("log%1.raw").arg(i), SmallLog(i)));
        TestWindow w;
        QVERIFY(RecentEntries(*w.Form).isEmpty());
        for (const QString& log : logs) w.Open(log);
        // Six opens give logs[5]..logs[1] and push logs[0] off a five-entry list. Reopening
        // logs[2] moves it to the front without a second entry, giving 2, 5, 4, 3, 1.
        w.Open(logs[2]);  // opened again: to the front, listed once

        const QStringList expected{logs[2], logs[5], logs[4], logs[3], logs[1]};
        QCOMPARE(RecentEntries(*w.Form), expected);
        // Each entry's text is "&n " followed by the native path, so the digit n serves as the
        // keyboard accelerator.
        QCOMPARE(w.Form->Opening().RecentActions[0]->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(logs[2]));
        QCOMPARE(w.Form->Opening().RecentActions[4]->text().left(3), QStringLiteral("&5 "));

        // The next run finds the list, and its entries open their logs.
        TestWindow next(w.Settings);
        QCOMPARE(RecentEntries(*next.Form), expected);
        // Entry 3 is logs[3], whose reading 4 must reach the store; opening it this way moves it
        // to the front of the list.
        next.Form->Opening().RecentActions[3]->trigger();
        QCOMPARE(next.Form->View().PathBox->text(), logs[3]);
        QCOMPARE(next.Store->FrameRecords[0][0], CalibratedValue(0, 4));
        QCOMPARE(RecentEntries(*next.Form).front(), logs[3]);
        QVERIFY(next.Warnings.isEmpty());
    }

    void recentLogThatHasGone() {
        QTemporaryDir folder;
        const QString gone = WriteLog(folder, QStringLiteral("gone & forgotten.raw"), SmallLog(1));
        const QString kept = WriteLog(folder, QStringLiteral("kept.raw"), SmallLog(2));
        TestWindow w;
        w.Open(gone);
        w.Open(kept);
        // The '&' in the file name is doubled in the entry text, so the menu shows it literally
        // instead of taking it as an accelerator.
        QCOMPARE(w.Form->Opening().RecentActions[1]->text(), QStringLiteral("&2 ") + QDir::toNativeSeparators(folder.path()) +
                                                        QStringLiteral("/gone && forgotten.raw"));
        QVERIFY(QFile::remove(gone));
        const QStringList shown = WindowSnapshot(*w.Form);

        // Triggering the vanished log gives one warning naming it, drops it from the list while
        // the log on screen stays, and the next run no longer finds it.
        w.Form->Opening().RecentActions[1]->trigger();
        QCOMPARE(w.Warnings.size(), 1);
        QVERIFY2(w.Warnings[0].contains(QDir::toNativeSeparators(gone)), qPrintable(w.Warnings[0]));
        QCOMPARE(RecentEntries(*w.Form), QStringList{kept});
        QCOMPARE(WindowSnapshot(*w.Form), shown);  // the log on screen stays
        TestWindow next(w.Settings);
        QCOMPARE(RecentEntries(*next.Form), QStringList{kept});
    }

    void openDialogStartsInTheLastFolder() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("logs")));
        const QString log = WriteLog(folder, QStringLiteral("logs/a.raw"), SmallLog(1));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        TestWindow w;
        // Each Open records the folder the dialog started in. Before any log is opened both the
        // empty open and the one that picks the log start in Documents; afterwards the dialog
        // starts in logs.
        w.Open(QString());
        w.Open(log);
        w.Open(QString());
        QCOMPARE(w.Dialogs->Folders(), (QStringList{documents, documents, folder.filePath(QStringLiteral("logs"))}));

        TestWindow next(w.Settings);
        next.Open(QString());
        // The next run starts in the remembered logs folder. Once that folder is deleted, the
        // dialog falls back to Documents.
        QVERIFY(QDir(folder.filePath(QStringLiteral("logs"))).removeRecursively());
        next.Open(QString());
        QCOMPARE(next.Dialogs->Folders(), (QStringList{folder.filePath(QStringLiteral("logs")), documents}));
    }

    void windowPlaceOnScreens_data() {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<bool>("restored");
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        const QRect leftOfPrimary(-1280, 0, 1280, 1024);
        // Every restored row has its rectangle wholly covered by the listed screens together.
        // Every refused row has part of it outside them; for example, x 1600 to 2400 against a
        // single screen ending at 1920.
        QTest::newRow("inside one screen") << QRect(100, 100, 800, 700) << QList<QRect>{left} << true;
        QTest::newRow("on the second screen") << QRect(2000, 50, 800, 700) << QList<QRect>{left, right} << true;
        QTest::newRow("that screen is gone") << QRect(2000, 50, 800, 700) << QList<QRect>{left} << false;
        QTest::newRow("screen left of the first") << QRect(-1200, 10, 800, 700) << QList<QRect>{leftOfPrimary, left} << true;
        QTest::newRow("title bar above the screen") << QRect(100, -30, 800, 700) << QList<QRect>{left} << false;
        QTest::newRow("mostly off to the right") << QRect(1600, 100, 800, 700) << QList<QRect>{left} << false;
        QTest::newRow("across two screens") << QRect(1600, 100, 800, 700) << QList<QRect>{left, right} << true;
    }

    void windowPlaceOnScreens() {
        QFETCH(QRect, place);
        QFETCH(QList<QRect>, screens);
        QFETCH(bool, restored);
        QCOMPARE(LiesOnScreens(place, screens), restored);
    }

    void windowPlaceKeptBetweenRuns_data() {
        QTest::addColumn<QPoint>("moved");  // where the window stands when the program ends; (-1, -1): never shown
        QTest::addColumn<bool>("restored");
        QTest::newRow("on the screen") << QPoint(0, 4) << true;
        QTest::newRow("off every screen") << QPoint(5000, 5000) << false;
        QTest::newRow("nothing kept") << QPoint(-1, -1) << false;
    }

    void windowPlaceKeptBetweenRuns() {
        QFETCH(QPoint, moved);
        QFETCH(bool, restored);
        // Both runs share one settings object, so the second sees what the first stored.
        auto settings = std::make_shared<ThrowawaySettings>();
        {
            // The inner block destroys the first run before the next one is built.
            TestWindow run(settings);
            // At (-1, -1) the window is never shown or exited, so nothing is stored.
            if (moved != QPoint(-1, -1)) {
                run.Form->move(moved);
                run.Form->show();
                QVERIFY(QTest::qWaitForWindowExposed(run.Form.get()));
                // The place is expected to be kept through the exit path that ends the program.
                run.Form->ExitAction->trigger();
            }
        }
        // A window with settings of its own gives the default, centred place to compare against
        // when nothing usable was kept.
        TestWindow centred;
        centred.Form->PlaceAtStart();
        TestWindow next(settings);
        next.Form->PlaceAtStart();
        QCOMPARE(next.Form->pos(), restored ? moved : centred.Form->pos());
    }

    void menuTextsAndShortcuts_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("File") << "FileMenu" << "&File" << QKeySequence();
        QTest::newRow("Open") << "OpenAction" << "&Open" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("Open Archive") << "OpenArchiveAction" << "Open &Archive…"
                                      << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
        QTest::newRow("Add Logs") << "AddLogsAction" << "Add &Logs to Archive…"
                                  << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
        QTest::newRow("Exit") << "ExitAction" << "E&xit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("Digital Status") << "DigitalStatusAction" << "&Digital Status" << QKeySequence();
        QTest::newRow("Info") << "InfoAction" << "&Info" << QKeySequence(Qt::Key_F1);
    }

    void menuTextsAndShortcuts() {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        TestWindow w;
        // The File entry is a QMenu, so its menuAction carries the text; the other entries are
        // actions found by object name.
        const QAction* action = entry == u"FileMenu" ? w.Form->FileMenu->menuAction()
                                                     : w.Form->findChild<QAction*>(entry);
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), shortcut);
    }

    // Last: Ctrl+Q ends the program, which asks the application to quit.
    void keys_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+O opens the dialog") << QKeyCombination(Qt::CTRL, Qt::Key_O) << "dialog";
        QTest::newRow("F1 shows Info") << QKeyCombination(Qt::Key_F1) << "info";
        QTest::newRow("Alt+F opens the File menu") << QKeyCombination(Qt::ALT, Qt::Key_F) << "file menu";
        QTest::newRow("Ctrl+Q ends the program") << QKeyCombination(Qt::CTRL, Qt::Key_Q) << "closed";
    }

    void keys() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, effect);
        TestWindow w;
        w.Form->show();
        // The window must be active so the key click reaches it and its shortcuts fire.
        QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
        QTest::keyClick(w.Form.get(), key.key(), key.keyboardModifiers());
        if (effect == u"dialog") QCOMPARE(w.Dialogs->Shown.size(), 1);
        if (effect == u"info") QVERIFY(w.Form->ShownInfoWindow() != nullptr && w.Form->ShownInfoWindow()->isVisible());
        // QTRY polls because the menu opens as a popup through the event loop.
        if (effect == u"file menu") QTRY_VERIFY(w.Form->FileMenu->isVisible());
        if (effect == u"closed") QVERIFY(!w.Form->isVisible());
        // Only Ctrl+O may show a dialog; every other key must leave none shown.
        if (effect != u"dialog") QVERIFY(w.Dialogs->Shown.isEmpty());
        // An open popup such as the File menu is closed so it does not take the input of later
        // rows.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
};

QTEST_MAIN(OpenWaysTest)
#include "OpenWaysTest.moc"
