// The history window: an archive opened by content (and a database that is
// none refused untouched), its trend and the trend's menu, its list, a pass
// followed back to the main window or to the archived values, and logs added
// from the window.

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTimeZone>
#include <QToolTip>
#include <QtTest>

#include "desktop/AddLogsRun.h"
#include "archive/AddLogs.h"
#include "archive/Reader.h"
#include "WindowTestSupport.h"
#include "desktop/HistoryWindow.h"
#include "desktop/PassList.h"
#include "desktop/RecentLogs.h"
#include "desktop/charts/ChartMenu.h"
#include "desktop/charts/TrendChart.h"
#include "telemetry/ValueTable.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// A pass of `frames` frames a minute apart from the stamp on, with channels 40 to 49.
QStringList Pass(const QString& day, int frames) {
    QStringList lines;
    for (int f = 0; f < frames; ++f) {
        lines << Header(QStringLiteral("%1 10%2%3").arg(day).arg(f, 2, 10, QChar(u'0')).arg(QStringLiteral("00")));
        lines << RowOfTen(40, {{40, 100 + f}, {46, 300 + 7 * f}});
    }
    return lines;
}

// A dialog as asked for: its title and the types it lists.
QString Described(const ScriptedDialogs::Asked& asked) {
    QStringList types;
    for (const FileType& type : asked.Request.Types) types.append(type.Text + u' ' + type.Patterns);
    return asked.Request.Title + QStringLiteral(": ") + types.join(QStringLiteral(" | "));
}

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    QString first_, second_, archive_;

    // The history window of the archive of both passes, shown and laid out.
    HistoryWindow& ShowHistory(TestWindow& window) {
        if (!window.Form->Archive().OpenArchive(archive_)) qFatal("the archive does not open");
        HistoryWindow& history = *window.Form->Archive().History();
        history.resize(1200, 800);
        if (!QTest::qWaitForWindowExposed(&history)) qFatal("the history window does not show");
        QTest::qWait(20);  // laid out at the new size
        return history;
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        first_ = WriteLog(folder_, QStringLiteral("first.raw"), Pass(QStringLiteral("880715"), 12));
        second_ = WriteLog(folder_, QStringLiteral("second.raw"), Pass(QStringLiteral("880802"), 20));
        // Named like a log: it is known by its content.
        archive_ = folder_.filePath(QStringLiteral("station.raw"));
        QCOMPARE(archive::AddLogsToArchive(archive_.toStdString(), {first_.toStdString(), second_.toStdString()}, {}, {})
                     .Added,
                 2);
    }

    // Tab takes the list as one stop, the arrows walk its rows, and it
    // reaches the date fields: channel, trend, from, to, list.
    void tabOrder() {
        TestWindow window;
        HistoryWindow& history = ShowHistory(window);
        history.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&history));
        const QStringList named{"ChannelBox", "TrendChart", "PassesFrom", "PassesTo", "PassTable"};
        auto stop = [&named] {
            for (QWidget* at = QApplication::focusWidget(); at != nullptr; at = at->parentWidget())
                if (named.contains(at->objectName())) return at->objectName();
            return QStringLiteral("(other)");
        };
        // A date field takes Tab from day to month to year: one stop each field.
        history.ChannelBox()->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int i = 0; i < 20 && stops.value(stops.size() - 1) != QStringLiteral("ChannelBox"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (stops.isEmpty() || stops.back() != stop()) stops.append(stop());
        }
        QCOMPARE(stops, (QStringList{"TrendChart", "PassesFrom", "PassesTo", "PassTable", "ChannelBox"}));

        QTableView* table = history.List().Table();
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);
        QTest::keyClick(table, Qt::Key_Tab);
        QCOMPARE(stop(), QStringLiteral("ChannelBox"));
    }

    // The date range filters the trend and its export as it does the list,
    // and a reload (after Add Logs) keeps it.
    void dateRangeFiltersTheTrend() {
        TestWindow window;
        HistoryWindow& history = ShowHistory(window);
        QCOMPARE(history.Chart().Points().size(), std::size_t{32});  // channel 46 of both passes
        history.List().To()->setDate(QDate(1988, 7, 31));              // the first pass alone
        QCOMPARE(history.List().RowCount(), 1);
        const qint64 first = history.List().LogIdAt(0);
        QCOMPARE(history.Chart().Points().size(), std::size_t{12});
        for (const archive::TrendPoint& point : history.Chart().Points()) QCOMPARE(point.LogId, first);
        QCOMPARE(history.ChartContextMenu().DataTypes().front().Text, QStringLiteral("CSV, the passes shown (*.csv)"));

        history.Reload();
        QCOMPARE(history.List().To()->date(), QDate(1988, 7, 31));
        QCOMPARE(history.List().RowCount(), 1);
        QCOMPARE(history.Chart().Points().size(), std::size_t{12});
    }

    // A stamp before the launch or far from the rest of its pass (a damaged
    // header year) is kept off the trend and out of the pass's times, and the
    // list marks it; values after 2038 are charted.
    void flaggedStampsAndLateValues() {
        QTemporaryDir own;
        QStringList damaged = Pass(QStringLiteral("860312"), 5);
        damaged[4] = Header(QStringLiteral("450312 100200"));  // frame 2 says 2045
        QStringList early = Pass(QStringLiteral("870101"), 4);
        early[0] = Header(QStringLiteral("750101 100000"));  // frame 0 says 1975
        const QString archive = own.filePath(QStringLiteral("years.db"));
        const std::vector<std::string> logs{WriteLog(own, QStringLiteral("damaged.raw"), damaged).toStdString(),
                                            WriteLog(own, QStringLiteral("early.raw"), early).toStdString(),
                                            WriteLog(own, QStringLiteral("late.raw"), Pass(QStringLiteral("400715"), 6))
                                                .toStdString()};
        QCOMPARE(archive::AddLogsToArchive(archive.toStdString(), logs, {}, {}).Added, 3);
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive));
        HistoryWindow& history = *window.Form->Archive().History();

        const std::vector<archive::TrendPoint>& points = history.Chart().Points();
        QCOMPARE(points.size(), std::size_t{5 + 4 + 6 - 2});
        const QDateTime launch(QDate(1984, 3, 1), QTime(0, 0), QTimeZone::utc());
        const QDateTime late(QDate(2040, 7, 15), QTime(10, 5, 0), QTimeZone::utc());
        for (const archive::TrendPoint& point : points) QVERIFY(point.Stamp >= launch.toSecsSinceEpoch());
        QCOMPARE(points.back().Stamp, late.toSecsSinceEpoch());
        QVERIFY(history.Chart().To() >= static_cast<double>(late.toSecsSinceEpoch()));  // charted, not cut at 2038

        PassList& list = history.List();
        QStringList rows;
        for (int row = 0; row < list.RowCount(); ++row)
            rows.append(QStringList{list.TextAt(row, PassList::Date), list.TextAt(row, PassList::FirstFrame),
                                    list.TextAt(row, PassList::LastFrame), list.TextAt(row, PassList::Frames)}
                            .join(u' '));
        QCOMPARE(rows, (QStringList{"12.03.1986 10:00:00 10:04:00 5 (1 flagged)",
                                    "01.01.1987 10:01:00 10:03:00 4 (1 flagged)", "15.07.2040 10:00:00 10:05:00 6"}));
    }

    void opensByContentAndRefusesOtherDatabases_data() {
        QTest::addColumn<QString>("sql");  // makes the database; "" for the archive itself
        QTest::addColumn<bool>("opens");
        QTest::newRow("the archive") << QString() << true;
        QTest::newRow("another database") << "PRAGMA journal_mode = WAL; CREATE TABLE logs (x);" << false;
        QTest::newRow("a newer layout") << "PRAGMA user_version = 4; CREATE TABLE logs (x);" << false;
    }

    void opensByContentAndRefusesOtherDatabases() {
        QFETCH(QString, sql);
        QFETCH(bool, opens);
        QString path = archive_;
        if (!sql.isEmpty()) {
            path = folder_.filePath(QStringLiteral("other-%1.db").arg(QTest::currentDataTag()));
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QByteArray before = FileBytes(path);
        TestWindow window;
        window.Form->Opening().OpenLog(path);
        QCOMPARE(window.Form->Archive().History() != nullptr, opens);
        QCOMPARE(window.Warnings.size(), opens ? 0 : 1);
        if (opens) {
            QCOMPARE(window.Form->Archive().History()->List().RowCount(), 2);
            QCOMPARE(window.Form->Archive().History()->windowTitle(),
                     QStringLiteral("Orbilog History \u2014 ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
            QSettings settings;
            QCOMPARE(RecentLogs(settings).Paths().value(0), QFileInfo(path).absoluteFilePath());
            return;
        }
        QVERIFY(window.Warnings.front().contains(QStringLiteral("cannot be opened as an archive")));
        QCOMPARE(FileBytes(path), before);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
    }

    // File, Open Archive…: a dialog of that title, for archives or any file,
    // starting in the folder of the file opened last.
    void openArchiveAsksInTheLastFolder() {
        TestWindow window;
        window.Form->Opening().OpenLog(first_);
        window.Dialogs->Shown.clear();
        window.Dialogs->Answers.push_back({{archive_}, 0});
        window.Form->Archive().OpenArchiveAction->trigger();
        QCOMPARE(window.Dialogs->Shown.size(), 1);
        const ScriptedDialogs::Asked& asked = window.Dialogs->Shown.front();
        QCOMPARE(asked.Kind, FileDialogs::Kind::OpenFile);
        QCOMPARE(Described(asked), QStringLiteral("Open Archive: Archives (*.db) *.db | All Files (*.*) *"));
        QCOMPARE(asked.Request.Folder, QFileInfo(first_).absolutePath());
        QVERIFY(window.Form->Archive().History() != nullptr);
    }

    void trendFollowsTheChannelAndShowsEveryFrameOfAPass() {
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        HistoryWindow& history = *window.Form->Archive().History();
        history.resize(1200, 800);
        TrendChart& chart = history.Chart();
        archive::ArchiveReader reader(archive_.toStdString());
        QCOMPARE(history.Channel(), 46);
        QVERIFY(chart.Points() == reader.Trend(46));
        history.ChannelBox()->setCurrentIndex(40);
        QVERIFY(chart.Points() == reader.Trend(40));
        QCOMPARE(chart.Points().size(), std::size_t{32});

        // Whole: the two passes, weeks apart, are two runs.
        QCOMPARE(chart.Drawn().RunStarts.size(), std::size_t{2});
        // Zoomed to the second pass: each of its frames is drawn, and the
        // line does not run back to the first.
        const auto passes = reader.Passes();
        chart.ShowSpan(static_cast<double>(*passes[1].FirstStamp), static_cast<double>(*passes[1].LastStamp));
        std::size_t shown = 0;
        for (const std::size_t i : chart.Drawn().Points) shown += chart.Points()[i].LogId == passes[1].Id;
        QCOMPARE(shown, std::size_t{20});
        QCOMPARE(chart.Drawn().RunStarts.size(), std::size_t{2});
        chart.ResetZoom();
        QVERIFY(!chart.Zoomed());
    }

    // Another channel is charted over the span shown; another archive is shown whole.
    void anotherChannelKeepsTheSpanShown() {
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        HistoryWindow& history = *window.Form->Archive().History();
        TrendChart& chart = history.Chart();
        const auto passes = history.Archive()->Passes();
        chart.ShowSpan(static_cast<double>(*passes[1].FirstStamp) - 60, static_cast<double>(*passes[1].LastStamp));
        const double from = chart.From();
        const double to = chart.To();
        history.ChannelBox()->setCurrentIndex(40);
        QCOMPARE(history.Channel(), 40);
        QVERIFY(chart.Zoomed());
        QCOMPARE(chart.From(), from);
        QCOMPARE(chart.To(), to);
        QCOMPARE(chart.EndShown() - chart.FirstShown(), std::size_t{20});

        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        QVERIFY(!chart.Zoomed());
    }

    void listIsFilteredByDate() {
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        PassList& list = window.Form->Archive().History()->List();
        QCOMPARE(list.TextAt(0, PassList::Date), QStringLiteral("15.07.1988"));
        QCOMPARE(list.TextAt(1, PassList::Frames), QStringLiteral("20"));
        list.Table()->sortByColumn(PassList::Frames, Qt::DescendingOrder);
        QCOMPARE(list.TextAt(0, PassList::Frames), QStringLiteral("20"));
        list.Table()->sortByColumn(PassList::Date, Qt::AscendingOrder);
        QCOMPARE(list.TextAt(0, PassList::Frames), QStringLiteral("12"));
        list.SetDateRange(QDate(1988, 8, 1), QDate(1988, 8, 2));
        QCOMPARE(list.RowCount(), 1);
        QCOMPARE(list.TextAt(0, PassList::Date), QStringLiteral("02.08.1988"));
        QCOMPARE(list.TextAt(0, PassList::LastFrame), QStringLiteral("10:19:00"));
    }

    // The count beside the channel is of the passes the list shows.
    void countTellsThePassesShown_data() {
        QTest::addColumn<bool>("both");       // both passes archived, else the first alone
        QTest::addColumn<QDate>("from");      // the date range; null for all
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("count");
        QTest::newRow("both") << true << QDate() << QDate() << "2 passes";
        QTest::newRow("one archived") << false << QDate() << QDate() << "1 pass";
        QTest::newRow("one shown") << true << QDate(1988, 8, 1) << QDate(1988, 8, 2) << "1 pass";
        QTest::newRow("none shown") << true << QDate(1988, 7, 20) << QDate(1988, 7, 30) << "0 passes";
    }

    void countTellsThePassesShown() {
        QFETCH(bool, both);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, count);
        QString path = archive_;
        QTemporaryDir own;
        if (!both) {
            path = own.filePath(QStringLiteral("one.db"));
            QCOMPARE(archive::AddLogsToArchive(path.toStdString(), {first_.toStdString()}, {}, {}).Added, 1);
        }
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(path));
        HistoryWindow& history = *window.Form->Archive().History();
        if (from.isValid()) {
            history.List().From()->setDate(from);
            history.List().To()->setDate(to);
        }
        QCOMPARE(history.PassCount()->text(), count);
    }

    // A whole date typed over the selected text of a date box is taken.
    void aDateTypedOverTheBoxIsTaken_data() {
        QTest::addColumn<bool>("from");  // the box, else the other
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("rows");
        QTest::newRow("from, the second pass's day") << true << "02.08.1988" << QDate(1988, 8, 2) << 1;
        QTest::newRow("from, a day between") << true << "20.07.1988" << QDate(1988, 7, 20) << 1;
        QTest::newRow("to, the first pass's day") << false << "15.07.1988" << QDate(1988, 7, 15) << 1;
        QTest::newRow("to, a later year") << false << "31.12.1990" << QDate(1990, 12, 31) << 2;
        QTest::newRow("to, without leading zeros") << false << "2.8.1988" << QDate(1988, 8, 2) << 2;
    }

    void aDateTypedOverTheBoxIsTaken() {
        QFETCH(bool, from);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(int, rows);
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        HistoryWindow& history = *window.Form->Archive().History();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        PassList& list = history.List();
        QDateEdit* box = from ? list.From() : list.To();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->date(), date);
        QCOMPARE(list.RowCount(), rows);
    }

    void aPassOpensInTheMainWindowOrAsArchivedValues() {
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        HistoryWindow& history = *window.Form->Archive().History();
        QStringList questions;
        bool answer = false;
        history.SetQuestion([&](const QString& text) {
            questions << text;
            return answer;
        });
        const auto passes = history.Archive()->Passes();

        history.OpenPass(passes[0].Id);
        QCOMPARE(QString::fromStdString(window.Store->LogPath), first_);
        QCOMPARE(window.Store->CurrentFrame, std::int16_t{11});
        QVERIFY(window.Form->View().ChannelButtons[46]->isChecked());
        QVERIFY(questions.isEmpty());

        // The log gone: asked first; no, then yes.
        const QString moved = second_ + QStringLiteral(".moved");
        QVERIFY(QFile::rename(second_, moved));
        history.OpenPass(passes[1].Id);
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions.front().contains(QStringLiteral("no longer there")));
        QVERIFY(history.PassView() == nullptr);
        answer = true;
        history.OpenPass(passes[1].Id);
        QVERIFY(history.PassView() != nullptr);
        QTableWidget* table = history.PassView()->Table();
        QCOMPARE(table->rowCount(), 20);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("02.08.1988"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10:00:00"));
        QCOMPARE(table->item(0, 2 + 41)->text().isEmpty(), false);
        QCOMPARE(table->item(0, 2 + 0)->text(), QStringLiteral("."));
        // Every heading shows whole, "46 435 MHz Beacon Current [mA]" among them.
        const QHeaderView& headings = *table->horizontalHeader();
        for (int column = 0; column < table->columnCount(); ++column)
            QVERIFY2(headings.sectionSize(column) >= headings.sectionSizeHint(column),
                     qPrintable(table->horizontalHeaderItem(column)->text()));
        QVERIFY(QFile::rename(moved, second_));
    }

    void logsAddedFromTheWindowAreCountedAndShown() {
        QTemporaryDir own;
        const QString archive = own.filePath(QStringLiteral("archive.db"));
        QCOMPARE(archive::AddLogsToArchive(archive.toStdString(), {first_.toStdString()}, {}, {}).Added, 1);
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive));
        const QString missing = own.filePath(QStringLiteral("missing.raw"));
        AddLogsRun* run = window.Form->Archive().AddLogs(
            archive, {first_.toStdString(), second_.toStdString(), missing.toStdString()});
        QString summary, details;
        run->SetSummarySink([&](const QString& s, const QString& d) {
            summary = s;
            details = d;
        });
        QVERIFY(run->Progress()->isVisible());
        QCOMPARE(run->Progress()->maximum(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!summary.isEmpty(), 30000);
        QCOMPARE(summary, QStringLiteral("1 added, 1 already there, 1 could not be read"));
        QVERIFY(details.contains(missing));
        QCOMPARE(window.Form->Archive().History()->List().RowCount(), 2);
    }

    // An archive of the layout before kept each log's path as it was given:
    // a relative one is looked for beside the archive and in the current
    // folder before the log is said to be gone.
    void aRelativePathIsFoundBesideTheArchiveOrHere_data() {
        QTest::addColumn<QString>("log");  // where the log is: "archive", "current" folder or "" for nowhere
        QTest::newRow("beside the archive") << "archive";
        QTest::newRow("in the current folder") << "current";
        QTest::newRow("nowhere") << "";
    }

    void aRelativePathIsFoundBesideTheArchiveOrHere() {
        QFETCH(QString, log);
        QTemporaryDir archiveFolder, current, made;
        const QString relative = QStringLiteral("./station3/19941227/pass.raw");
        // Archived from where the log was made; the archive's row then gets
        // the path as older layouts kept it.
        QVERIFY(QDir(made.path()).mkpath(QStringLiteral("station3/19941227")));
        QVERIFY(QFile::copy(first_, made.filePath(relative)));
        const QString archive = archiveFolder.filePath(QStringLiteral("old.db"));
        QCOMPARE(archive::AddLogsToArchive(archive.toStdString(), {made.filePath(relative).toStdString()}, {}, {}).Added, 1);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(archive.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray update = "UPDATE logs SET path = '" + relative.toUtf8() + "', given_path = NULL";
        QCOMPARE(sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(QFile::remove(made.filePath(relative)));
        QString expected;
        if (!log.isEmpty()) {
            const QTemporaryDir& where = log == u"archive" ? archiveFolder : current;
            QVERIFY(QDir(where.path()).mkpath(QStringLiteral("station3/19941227")));
            QVERIFY(QFile::copy(first_, where.filePath(relative)));
            expected = QFileInfo(where.filePath(relative)).absoluteFilePath();
        }

        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive));
        HistoryWindow& history = *window.Form->Archive().History();
        QStringList questions;
        history.SetQuestion([&](const QString& text) {
            questions << text;
            return false;
        });
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        history.OpenPass(history.Archive()->Passes().at(0).Id);
        QDir::setCurrent(before);
        QCOMPARE(QString::fromStdString(window.Store->LogPath), expected);
        QCOMPARE(questions.size(), log.isEmpty() ? 1 : 0);
        if (log.isEmpty()) QVERIFY(questions.front().contains(QDir::toNativeSeparators(relative) + QStringLiteral(" is no longer there")));
    }

    // The end of adding logs as the user sees it: a refused archive is told
    // at once as a warning that says why; otherwise the counts, with the
    // archive's note of each log under Show Details exactly as written.
    void addLogsEndsWithTheArchiveRefusedOrTheCounts_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("a database that is no archive") << true;
        QTest::newRow("an archive") << false;
    }

    void addLogsEndsWithTheArchiveRefusedOrTheCounts() {
        QFETCH(bool, refused);
        QTemporaryDir own;
        const QString archive = own.filePath(QStringLiteral("notes.db"));
        if (refused) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(archive.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (text)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QString missing = own.filePath(QStringLiteral("missing.raw"));
        TestWindow window;
        SeenBox seen;
        AnswerMessageBox(window.Form.get(), QStringLiteral("OK"), &seen);
        QPointer<AddLogsRun> run = window.Form->Archive().AddLogs(archive, {first_.toStdString(), missing.toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(run.isNull(), 30000);
        if (refused) {
            QCOMPARE(seen.Icon, QMessageBox::Warning);
            QCOMPARE(seen.Text, QStringLiteral("The archive %1 was refused: not an Orbilog archive.")
                                    .arg(QDir::toNativeSeparators(archive)));
            QCOMPARE(seen.Details, QString());
            return;
        }
        QCOMPARE(seen.Icon, QMessageBox::Information);
        QCOMPARE(seen.Text, QStringLiteral("1 added, 0 already there, 1 could not be read"));
        const QStringList notes = seen.Details.split(u'\n');
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.front().startsWith(missing + QStringLiteral(": ")), qPrintable(notes.front()));
    }

    // File, Add Logs to Archive…: without an open archive a dialog asks for
    // one, new or not; a question chooses between log files and a folder;
    // every dialog stands over the history window when it is open.
    void addLogsAsksItsDialogsInTurn_data() {
        QTest::addColumn<bool>("archiveOpen");  // one holding the first log
        QTest::addColumn<QString>("button");     // of the question; "" when it is not asked
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("summary");    // "" when nothing is added
        const QString archiveDialog = "Add Logs to Archive: Archives (*.db) *.db | All Files (*) *";
        const QString filesDialog = "Logs to Add: Log Files (*.raw *.txt) *.raw *.txt | Recordings (*.wav *.flac *.ogg "
                                    "*.mp3 *.aiff) *.wav *.flac *.ogg *.mp3 *.aiff | All Files (*) *";
        QTest::newRow("log files into a new archive")
            << false << "Log Files…" << QStringList{archiveDialog, filesDialog}
            << "2 added, 0 already there, 0 could not be read";
        QTest::newRow("a folder into the open archive")
            << true << "A Folder…" << QStringList{"Folder of Logs to Add: "}
            << "1 added, 1 already there, 0 could not be read";
        QTest::newRow("no archive chosen") << false << "" << QStringList{archiveDialog} << "";
        // Refused before a log is chosen: the question is not asked.
        QTest::newRow("a database that is no archive") << false << "" << QStringList{archiveDialog} << "";
        QTest::newRow("cancelled at the question") << true << "Cancel" << QStringList{} << "";
    }

    void addLogsAsksItsDialogsInTurn() {
        QFETCH(bool, archiveOpen);
        QFETCH(QString, button);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, summary);
        QTemporaryDir own;
        const QString archive = own.filePath(QStringLiteral("archive.db"));
        QVERIFY(QDir(own.path()).mkdir(QStringLiteral("logs")));
        QVERIFY(QFile::copy(first_, own.filePath(QStringLiteral("logs/first.raw"))));
        QVERIFY(QFile::copy(second_, own.filePath(QStringLiteral("logs/second.raw"))));
        TestWindow window;
        if (archiveOpen) {
            QCOMPARE(archive::AddLogsToArchive(archive.toStdString(), {first_.toStdString()}, {}, {}).Added, 1);
            QVERIFY(window.Form->Archive().OpenArchive(archive));
        } else {
            window.Form->Opening().OpenLog(own.filePath(QStringLiteral("logs/first.raw")));
        }
        window.Dialogs->Shown.clear();
        // Every dialog starts where Open would: in the folder of the file opened last.
        const QString last = archiveOpen ? QFileInfo(archive).absolutePath() : own.filePath(QStringLiteral("logs"));
        QWidget* owner = archiveOpen ? static_cast<QWidget*>(window.Form->Archive().History()) : window.Form.get();
        const bool foreign = QString::fromLatin1(QTest::currentDataTag()).startsWith(u"a database");
        if (foreign) {
            sqlite3* db = nullptr;
            sqlite3_open(archive.toUtf8().constData(), &db);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (x);", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QByteArray foreignBytes = foreign ? FileBytes(archive) : QByteArray();
        if (!archiveOpen)
            window.Dialogs->Answers.push_back({button.isEmpty() && !foreign ? QStringList() : QStringList{archive}, 0});
        if (button == u"Log Files…") window.Dialogs->Answers.push_back({{first_, second_}, 0});
        if (button == u"A Folder…") window.Dialogs->Answers.push_back({{own.filePath(QStringLiteral("logs"))}, 0});
        // A question where none is due is cancelled, not left open.
        SeenBox question;
        AnswerMessageBox(owner, button.isEmpty() ? QStringLiteral("Cancel") : button, &question);

        (archiveOpen ? window.Form->Archive().History()->AddLogsAction : window.Form->Archive().AddLogsAction)->trigger();
        QStringList asked;
        for (const ScriptedDialogs::Asked& dialog : window.Dialogs->Shown) {
            asked.append(Described(dialog));
            QCOMPARE(dialog.Request.Owner, owner);
            QCOMPARE(dialog.Request.ConfirmOverwrite, dialog.Kind != FileDialogs::Kind::SaveFile);
            QCOMPARE(dialog.Request.Folder, last);
        }
        QCOMPARE(asked, dialogs);
        QCOMPARE(question.Text.contains(QStringLiteral("or every log (*.raw, *.txt) in a folder")), !button.isEmpty());

        if (foreign) {
            QCOMPARE(window.Warnings.size(), 1);
            QVERIFY2(window.Warnings[0].contains(QStringLiteral("was refused: it is an SQLite database, but no Orbilog")),
                     qPrintable(window.Warnings[0]));
            QCOMPARE(FileBytes(archive), foreignBytes);
        }
        auto* run = owner->findChild<AddLogsRun*>();
        QCOMPARE(run != nullptr, !summary.isEmpty());
        if (run == nullptr) return;
        QString told;
        run->SetSummarySink([&](const QString& text, const QString&) { told = text; });
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 30000);
        QCOMPARE(told, summary);
        // A new archive opens in the history window; an open one shows what was added.
        QVERIFY(window.Form->Archive().History() != nullptr);
        QCOMPARE(QString::fromStdString(window.Form->Archive().History()->Archive()->Path()), QFileInfo(archive).absoluteFilePath());
        QTRY_COMPARE(window.Form->Archive().History()->List().RowCount(), 2);
    }

    // A value marked, then another pass chosen in the list: the value's
    // readout goes with it out of sight.
    void aMarkedValuesReadoutGoesWhenAnotherPassIsChosen() {
        TestWindow window;
        HistoryWindow& history = ShowHistory(window);
        TrendChart& chart = history.Chart();
        history.List().Table()->selectRow(1);
        const std::size_t fourth = chart.FirstShown() + 3;
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.ItemPosition(fourth).toPoint());
        QCOMPARE(chart.MarkerItem(), static_cast<int>(fourth));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), chart.MarkerText());

        history.List().Table()->selectRow(0);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Export Data… of the trend: every value, or while zoomed the values
    // shown, as the archive's trend CSV; none shown gives the header alone.
    void trendExportsEveryValueOrThoseShown_data() {
        QTest::addColumn<QString>("zoom");  // "" for none
        QTest::addColumn<int>("type");      // chosen in the dialog
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("rows");      // after the header
        QTest::addColumn<int>("pass");      // the one pass of every row, 0 for both
        const QString every = "CSV, every value (*.csv)";
        const QString shown = "CSV, the values shown (*.csv)";
        QTest::newRow("every value") << "" << 0 << QStringList{every} << 32 << 0;
        QTest::newRow("the second pass shown") << "second pass" << 1 << QStringList{every, shown} << 20 << 2;
        QTest::newRow("zoomed, every value") << "second pass" << 0 << QStringList{every, shown} << 32 << 0;
        QTest::newRow("zoomed between the passes") << "between" << 1 << QStringList{every, shown} << 0 << 0;
    }

    void trendExportsEveryValueOrThoseShown() {
        QFETCH(QString, zoom);
        QFETCH(int, type);
        QFETCH(QStringList, offered);
        QFETCH(int, rows);
        QFETCH(int, pass);
        QTemporaryDir own;
        TestWindow window;
        QVERIFY(window.Form->Archive().OpenArchive(archive_));
        HistoryWindow& history = *window.Form->Archive().History();
        TrendChart& chart = history.Chart();
        const auto passes = history.Archive()->Passes();
        if (zoom == "second pass")
            chart.ShowSpan(static_cast<double>(*passes[1].FirstStamp), static_cast<double>(*passes[1].LastStamp));
        if (zoom == "between")
            chart.ShowSpan(static_cast<double>(*passes[0].LastStamp) + 86400, static_cast<double>(*passes[0].LastStamp) + 2 * 86400);

        const QString path = own.filePath(QStringLiteral("trend.csv"));
        window.Dialogs->Answers.push_back({{path}, type});
        history.ChartContextMenu().ExportData->trigger();
        const FileDialogs::Request& asked = window.Dialogs->Shown.back().Request;
        QCOMPARE(asked.Title, QStringLiteral("Export Data"));
        QCOMPARE(asked.FileName, QFileInfo(archive_).dir().filePath(QStringLiteral("station-channel-46.csv")));
        QStringList types;
        for (const FileType& offeredType : asked.Types) types.append(offeredType.Text);
        QCOMPARE(types, offered);
        QCOMPARE(asked.Type, offered.size() - 1);  // the values shown first while zoomed

        const QStringList lines = QString::fromUtf8(FileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("stamp,log_id,path,frame,value"));
        QCOMPARE(lines.size() - 1, rows);
        for (const QString& line : lines.mid(1)) {
            if (pass > 0) QCOMPARE(line.section(u',', 1, 1).toLongLong(), passes[static_cast<std::size_t>(pass - 1)].Id);
        }
    }

    // What a value of the trend means: a click marks and reads it, Return on
    // the marker and a double click on a value open its pass in the main
    // window, and a double click away from the line shows every pass again.
    void trendValuesLeadToTheirPass() {
        TestWindow window;
        HistoryWindow& history = ShowHistory(window);
        TrendChart& chart = history.Chart();
        const auto passes = history.Archive()->Passes();
        chart.ShowSpan(static_cast<double>(*passes[1].FirstStamp), static_cast<double>(*passes[1].LastStamp));
        QVERIFY(chart.Zoomed());

        const std::size_t fourth = chart.FirstShown() + 3;  // frame 3 of the second pass
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.ItemPosition(fourth).toPoint());
        QCOMPARE(chart.MarkerItem(), static_cast<int>(fourth));
        QCOMPARE(chart.MarkerText(), QStringLiteral("02.08.1988 10:03:00 UTC   %1   pass %2, frame 3")
                                         .arg(QString::number(CalibratedValue(46, 321), 'g', 7))
                                         .arg(passes[1].Id));
        QCOMPARE(chart.accessibleDescription(), chart.MarkerText());

        QTest::keyClick(&chart, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(window.Store->LogPath), second_);
        QVERIFY(window.Form->View().ChannelButtons[46]->isChecked());

        chart.ShowSpan(static_cast<double>(*passes[0].FirstStamp), static_cast<double>(*passes[0].LastStamp));
        QTest::mouseDClick(chart.viewport(), Qt::LeftButton, {}, chart.ItemPosition(chart.FirstShown() + 5).toPoint());
        QCOMPARE(QString::fromStdString(window.Store->LogPath), first_);

        chart.ShowSpan(static_cast<double>(*passes[1].FirstStamp), static_cast<double>(*passes[1].LastStamp));
        const QRectF plot = chart.PlotArea();
        QTest::mouseDClick(chart.viewport(), Qt::LeftButton, {}, QPoint(qRound(plot.center().x()), qRound(plot.top()) + 2));
        QVERIFY(!chart.Zoomed());
        QCOMPARE(QString::fromStdString(window.Store->LogPath), first_);
    }
};

QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
