// The history window: an archive opened by content (and a database that is
// none refused untouched), its trend, its list, a pass followed back to the
// main window or to the archived values, and logs added from the window.

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "desktop/AddLogsRun.h"
#include "archive/AddLogs.h"
#include "archive/Reader.h"
#include "WindowTestSupport.h"
#include "desktop/HistoryWindow.h"
#include "desktop/PassList.h"
#include "desktop/RecentLogs.h"
#include "desktop/charts/TrendChart.h"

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

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    QString first_, second_, archive_;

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

    void opensByContentAndRefusesOtherDatabases_data() {
        QTest::addColumn<QString>("sql");  // makes the database; "" for the archive itself
        QTest::addColumn<bool>("opens");
        QTest::newRow("the archive") << QString() << true;
        QTest::newRow("another database") << "PRAGMA journal_mode = WAL; CREATE TABLE logs (x);" << false;
        QTest::newRow("a newer layout") << "PRAGMA user_version = 3; CREATE TABLE logs (x);" << false;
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
        window.Form->OpenLog(path);
        QCOMPARE(window.Form->History() != nullptr, opens);
        QCOMPARE(window.Warnings.size(), opens ? 0 : 1);
        if (opens) {
            QCOMPARE(window.Form->History()->List().RowCount(), 2);
            QSettings settings;
            QCOMPARE(RecentLogs(settings).Paths().value(0), QFileInfo(path).absoluteFilePath());
            return;
        }
        QVERIFY(window.Warnings.front().contains(QStringLiteral("cannot be opened as an archive")));
        QCOMPARE(FileBytes(path), before);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
    }

    void trendFollowsTheChannelAndShowsEveryFrameOfAPass() {
        TestWindow window;
        QVERIFY(window.Form->OpenArchive(archive_));
        HistoryWindow& history = *window.Form->History();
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

    void listIsFilteredByDate() {
        TestWindow window;
        QVERIFY(window.Form->OpenArchive(archive_));
        PassList& list = window.Form->History()->List();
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

    void aPassOpensInTheMainWindowOrAsArchivedValues() {
        TestWindow window;
        QVERIFY(window.Form->OpenArchive(archive_));
        HistoryWindow& history = *window.Form->History();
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
        QVERIFY(window.Form->ChannelButtons[46]->isChecked());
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
        QVERIFY(QFile::rename(moved, second_));
    }

    void logsAddedFromTheWindowAreCountedAndShown() {
        QTemporaryDir own;
        const QString archive = own.filePath(QStringLiteral("archive.db"));
        QCOMPARE(archive::AddLogsToArchive(archive.toStdString(), {first_.toStdString()}, {}, {}).Added, 1);
        TestWindow window;
        QVERIFY(window.Form->OpenArchive(archive));
        const QString missing = own.filePath(QStringLiteral("missing.raw"));
        AddLogsRun* run = window.Form->AddLogs(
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
        QCOMPARE(window.Form->History()->List().RowCount(), 2);
    }
};

QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
