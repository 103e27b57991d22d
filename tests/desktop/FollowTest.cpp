// File, Follow through the window's state: rows appended to the log show in
// the boxes, the counts, the chart and the status window within a second;
// the ways following ends.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>

#include "desktop/MainWindow.h"
#include "desktop/StatusWindow.h"
#include "WindowTestSupport.h"
#include "desktop/LogFollowController.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// Writes the text as Latin-1 bytes at the end of the log. The file is closed when it goes out of
// scope, so the bytes are flushed before the follower looks. qFatal stops the whole run if the
// file cannot be opened.
void Append(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::Append)) qFatal("cannot append to %s", qPrintable(path));
    file.write(text.toLatin1());
}

QString Text(const QLineEdit* box) { return box->text(); }

// A row of channels 0 to 9: channel 1 reads x1, the others 0.
QString AnalogRow(int x1) { return RowOfTen(0, {{1, x1}}, 0); }

// A row of the status channels 60 to 69, channel 60 reading word.
QString StatusRow(int word) { return RowOfTen(60, {{60, word}}, 0); }

}  // namespace

// Drives following through MainWindow. Opening().FollowLog starts it, and Following() exposes the
// state, the checked action and the label. TestWindow gathers warnings in Warnings so their number
// and text can be compared.
class FollowTest : public QObject {
    Q_OBJECT

private slots:
    // With the C locale, numbers and times in the boxes compare with fixed strings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void appendedRowsShowWithinASecond() {
        QTemporaryDir folder;
        const QString path = WriteLog(folder, QStringLiteral("pass.raw"),
                                      {Header(QStringLiteral("880715 093012")), AnalogRow(90)});
        TestWindow w;
        MainWindow& form = *w.Form;
        // FollowLog reads the whole log before it watches it, so the first row is already in the
        // boxes and the ".ana" file beside the log exists at once.
        form.Opening().FollowLog(path);
        QVERIFY(form.Following().IsFollowing());
        QVERIFY(form.Following().FollowAction->isChecked());
        QVERIFY(!form.Following().FollowingLabel->isHidden());
        QCOMPARE(form.Following().FollowingLabel->text(), QStringLiteral("Following"));
        QCOMPARE(form.View().PathBox->text(), path);
        QVERIFY(QFile::exists(path + QStringLiteral(".ana")));
        QCOMPARE(Text(form.View().ValueBoxes[1]), QStringLiteral("-54.64"));
        QCOMPARE(Text(form.View().RowCountsBox), QStringLiteral("1 good / 0 bad raws"));

        // Channel 1 is charted here so that the chart's row count can be checked as frames arrive.
        form.View().ChannelButtons[1]->click();
        QCOMPARE(form.View().Chart().RowCount(), 1);
        // The status window is opened before any status row exists, so the later check shows that
        // it updates while it is open.
        form.DigitalStatusAction->trigger();
        QVERIFY(form.ShownStatusWindow());
        QCOMPARE(form.ShownStatusWindow()->PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power no data"));  // no word yet

        // A row without its line end is not shown yet; the line end brings it.
        Append(path, Header(QStringLiteral("880715 093112")) + QStringLiteral("\r\n") + AnalogRow(91).left(12));
        // The complete header line counts as a second record and sets the last time, while the
        // value box still holds the first row's reading because the unfinished row is not taken.
        // The QTRY macro polls for up to 1000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(Text(form.View().FrameCountBox), QStringLiteral("2 records"), 1000);
        QCOMPARE(Text(form.View().LastTimeBox), QStringLiteral("09:31:12"));
        QCOMPARE(Text(form.View().ValueBoxes[1]), QStringLiteral("-54.64"));
        // The rest of the row arrives with its line end, followed by a status row in which channel
        // 60 reads 800. The value box then shows channel 1's reading of 91, formatted by the same
        // functions the window uses.
        Append(path, AnalogRow(91).mid(12) + QStringLiteral("\r\n") + StatusRow(800) + QStringLiteral("\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(Text(form.View().ValueBoxes[1]), QString::fromStdString(PlainDecimalText(Calibrate(1, 91), ".")),
                                  1000);
        // Thirty good values come from three rows of ten channels: the first row, the completed
        // row and the status row.
        QCOMPARE(Text(form.View().ValueCountsBox), QStringLiteral("30 good / 0 bad values"));
        QCOMPARE(Text(form.View().RowCountsBox), QStringLiteral("3 good / 0 bad raws"));
        QCOMPARE(Text(form.View().FirstTimeBox), QStringLiteral("09:30:12"));
        // The chart has one row per frame, so two frames give two rows, and the status label
        // changes from no data to ON.
        QCOMPARE(form.View().Chart().RowCount(), 2);
        QCOMPARE(form.View().Chart().RowLabel(2), QStringLiteral("09:31:12"));
        QCOMPARE(form.ShownStatusWindow()->PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));
    }

    void followingEnds_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("warning");
        // Each row names the change made to the followed log and the warning expected, with %1
        // filled in with the native form of the path.
        QTest::newRow("shrinks") << "shrink" << "Following %1 stopped: the file shrank";
        QTest::newRow("replaced") << "replace" << "Following %1 stopped: the file was replaced by another";
        QTest::newRow("rewritten") << "rewrite" << "Following %1 stopped: the file was rewritten";
        QTest::newRow("502nd header") << "header" << "%1 holds more than 501 frames. Only the first 501 frames were read.";
    }

    // What was shown stays, with the warning; a row appended just before the
    // log was replaced is read first; Follow chosen again starts afresh.
    void followingEnds() {
        QFETCH(QString, change);
        QFETCH(QString, warning);
        QTemporaryDir folder;
        QStringList lines;
        // For the header case the log is built with exactly 501 frames, so that one more appended
        // header passes the limit. The other cases need a single frame.
        const int frames = change == QStringLiteral("header") ? 501 : 1;
        for (int frame = 0; frame < frames; ++frame)
            lines << Header(QStringLiteral("880715 093012")) << AnalogRow(90);
        const QString path = WriteLog(folder, QStringLiteral("pass.raw"), lines);
        const QStringList otherLines = {Header(QStringLiteral("990101 000000")), AnalogRow(91),
                                        Header(QStringLiteral("990101 000100")), AnalogRow(91)};
        TestWindow w;
        MainWindow& form = *w.Form;
        form.Opening().FollowLog(path);
        QVERIFY(form.Following().IsFollowing());

        // The expected raw count stays at what was read before the change, except in the replace
        // case.
        QString rows = QStringLiteral("%1 good / 0 bad raws").arg(frames);
        if (change == QStringLiteral("shrink")) {
            // Cutting the file to 10 bytes leaves it shorter than what has already been read.
            std::filesystem::resize_file(QFile::encodeName(path).toStdString(), 10);
        } else if (change == QStringLiteral("replace")) {
            // This row is appended before the rename, so it has to be read before the replacement
            // is noticed. The raw count becomes 2 while the frame count stays 1.
            Append(path, AnalogRow(90) + QStringLiteral("\r\n"));
            rows = QStringLiteral("2 good / 0 bad raws");
            const QString other = WriteLog(folder, QStringLiteral("other.raw"), otherLines);
            // Renaming another log over the path puts a different file under the same name.
            std::filesystem::rename(QFile::encodeName(other).toStdString(), QFile::encodeName(path).toStdString());
        } else if (change == QStringLiteral("rewrite")) {
            // Truncating and writing in place keeps the file but puts other content at its start,
            // which is the rewritten case.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((otherLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        } else {
            // A header alone, ending in a line end, makes the 502nd frame.
            Append(path, Header(QStringLiteral("880715 100000")) + QStringLiteral("\r\n"));
        }
        // Exactly one warning is expected within 1.5 seconds. Following has stopped, the action is
        // unchecked and the label hidden, and the boxes keep the last reading.
        QTRY_COMPARE_WITH_TIMEOUT(w.Warnings.size(), 1, 1500);
        QCOMPARE(w.Warnings[0], warning.arg(QDir::toNativeSeparators(path)));
        QVERIFY(!form.Following().IsFollowing());
        QVERIFY(!form.Following().FollowAction->isChecked());
        QVERIFY(form.Following().FollowingLabel->isHidden());
        QCOMPARE(Text(form.View().ValueBoxes[1]), QStringLiteral("-54.64"));  // what was shown stays
        QCOMPARE(Text(form.View().FrameCountBox), QStringLiteral("%1 records").arg(frames));
        QCOMPARE(Text(form.View().RowCountsBox), rows);

        // Choosing Follow again rereads the file now at the path from its start, giving the two
        // frames of the other log and no new warning.
        if (change == QStringLiteral("replace") || change == QStringLiteral("rewrite")) {
            form.Following().FollowAction->trigger();
            QVERIFY(form.Following().IsFollowing());
            QCOMPARE(Text(form.View().FrameCountBox), QStringLiteral("2 records"));
            QCOMPARE(Text(form.View().FirstTimeBox), QStringLiteral("00:00:00"));
            QCOMPARE(Text(form.View().RowCountsBox), QStringLiteral("2 good / 0 bad raws"));
            QCOMPARE(w.Warnings.size(), 1);
        }
    }

    void uncheckingOrOpeningAnotherLogStops() {
        QTemporaryDir folder;
        const QString first = WriteLog(folder, QStringLiteral("a.raw"), {Header(QStringLiteral("880715 093012"))});
        const QString second = WriteLog(folder, QStringLiteral("b.raw"), {Header(QStringLiteral("990101 000000"))});
        TestWindow w;
        MainWindow& form = *w.Form;
        w.Open(first);
        // Follow is enabled for an open log but is not checked by opening it.
        QVERIFY(form.Following().FollowAction->isEnabled());
        QVERIFY(!form.Following().IsFollowing());

        form.Following().FollowAction->trigger();  // check: the open log is read again and watched
        QVERIFY(form.Following().IsFollowing());
        QCOMPARE(Text(form.View().FirstTimeBox), QStringLiteral("09:30:12"));
        form.Following().FollowAction->trigger();  // uncheck
        QVERIFY(!form.Following().IsFollowing());
        QVERIFY(form.Following().FollowingLabel->isHidden());
        // After unchecking, a row is appended and ReadAppended is called by hand; the value box
        // stays empty because the follower no longer feeds the window, and the log so far held
        // only a header.
        Append(first, AnalogRow(90) + QStringLiteral("\r\n"));
        form.Following().Follower().ReadAppended();
        QVERIFY(Text(form.View().ValueBoxes[1]).isEmpty());

        // Checking again rereads the whole log, so the row appended while unchecked now shows.
        form.Following().FollowAction->trigger();
        QVERIFY(form.Following().IsFollowing());
        QCOMPARE(Text(form.View().ValueBoxes[1]), QStringLiteral("-54.64"));
        // Opening another log stops following and unchecks the action without any warning.
        w.Open(second);
        QVERIFY(!form.Following().IsFollowing());
        QVERIFY(!form.Following().FollowAction->isChecked());
        QCOMPARE(Text(form.View().FirstTimeBox), QStringLiteral("00:00:00"));
        QVERIFY(w.Warnings.isEmpty());
    }

    // A folder path cannot be read as a log, so following never starts and exactly one warning
    // says why.
    void unreadableLogIsNotFollowed() {
        QTemporaryDir folder;
        TestWindow w;
        w.Form->Opening().FollowLog(folder.path());
        QVERIFY(!w.Form->Following().IsFollowing());
        QCOMPARE(w.Warnings.size(), 1);
        QVERIFY2(w.Warnings[0].contains(QStringLiteral("could not be read")), qPrintable(w.Warnings[0]));
    }
};

// QTEST_MAIN creates a full application, which the windows and widgets need.
QTEST_MAIN(FollowTest)
#include "FollowTest.moc"
