// The digital status window and the Info window, opened from the main
// window's menu bar.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include "desktop/InfoWindow.h"
#include "desktop/StatusWindow.h"
#include "WindowTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// Status words: channel 60 reads 800, 61 reads 001, the rest 000.
QStringList StatusLog(int word60) {
    return {Header(QStringLiteral("880715 093012")), RowOfTen(60, {{60, word60}, {61, 1}}, 0)};
}

// These are the texts StatusPointText gives for each of the StatusPointCount points of the store,
// the reference that the window's lines are compared against.
QStringList ExpectedLines(const TelemetryStore& store) {
    QStringList lines;
    for (int point = 0; point < StatusPointCount; ++point)
        lines.append(QString::fromStdString(StatusPointText(store, point)));
    return lines;
}

// Counts visible top-level widgets with that object name; a closed window awaiting deletion is
// hidden and not counted.
int OpenWindowsNamed(const QString& name) {
    int count = 0;
    for (const QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == name && window->isVisible() ? 1 : 0;
    return count;
}

// Delivers pending deferred deletions, so windows that closed with deleteLater are destroyed
// before the test checks that ShownStatusWindow or ShownInfoWindow reads null.
void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Numbers must format the C way whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void statusLinesComeFromTheWordsAtTheClick() {
        QTemporaryDir folder;
        TestWindow w;
        // This log has a header and no rows, so no status word exists when the window first opens.
        w.Open(WriteLog(folder, QStringLiteral("plain.raw"), {Header(QStringLiteral("880715 093012"))}));
        w.Form->DigitalStatusAction->trigger();
        StatusWindow* status = w.Form->ShownStatusWindow();
        QVERIFY(status != nullptr);
        QVERIFY(status->isVisible());
        // No status word has arrived: every point is unknown, none made up.
        QCOMPARE(status->PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power no data"));
        QCOMPARE(status->PointLabels[10]->text(), QStringLiteral("Ch #10 : OBC Error Count no data"));
        for (int point = 0; point < StatusPointCount; ++point)
            QVERIFY2(status->PointLabels[point]->text().endsWith(QStringLiteral(" no data")), qPrintable(QString::number(point)));

        // Opening a log with the window already up updates its labels in place.
        w.Open(WriteLog(folder, QStringLiteral("status.raw"), StatusLog(800)));
        QCOMPARE(status->PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));  // the open window follows the log
        // A second trigger must reuse the open window rather than create another.
        w.Form->DigitalStatusAction->trigger();
        QCOMPARE(w.Form->ShownStatusWindow(), status);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("StatusWindow")), 1);
        QCOMPARE(status->PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));
        QCOMPARE(status->PointLabels[23]->text(), QStringLiteral("Ch #23 : 2401 MHz PSK NRZIC"));
        QCOMPARE(status->PointLabels[95]->text(), QStringLiteral("Ch #95 : OBC TLM Port 0"));
        // Every label must match StatusPointText for the same store.
        QCOMPARE(StatusLines(*status), ExpectedLines(*w.Store));
    }

    // Only the words of channels 60 and 61 arrive (channels 72 to 79 fill the
    // row and are kept nowhere): points 0 to 23 read them, the other 72 are
    // unknown.
    void pointsOfWordsNotArrivedShowNoData() {
        QTemporaryDir folder;
        TestWindow w;
        w.Open(WriteLog(folder, QStringLiteral("part.raw"),
                        {Header(QStringLiteral("880715 093012")),
                         Row({{60, 800}, {61, 1}, {72, 0}, {73, 0}, {74, 0}, {75, 0}, {76, 0}, {77, 0}, {78, 0}, {79, 0}})}));
        w.Form->DigitalStatusAction->trigger();
        const StatusWindow& status = *w.Form->ShownStatusWindow();
        for (int point = 0; point < StatusPointCount; ++point) {
            const QString known = QString::fromStdString(StatusPointText(*w.Store, point));
            // Unknown: the name stays, "no data" in place of the state.
            const QString expected = point < 24 ? known : known.section(u' ', 0, -2) + QStringLiteral(" no data");
            QCOMPARE(status.PointLabels[point]->text(), expected);
        }
        QCOMPARE(status.PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));
        QCOMPARE(status.PointLabels[24]->text(), QStringLiteral("Ch #24 : Magnetorquers no data"));
    }

    void escapeClosesBoth() {
        TestWindow w;
        w.Form->DigitalStatusAction->trigger();
        w.Form->InfoAction->trigger();
        // Each window is made active first so that Escape reaches it.
        for (QWidget* window : QList<QWidget*>{w.Form->ShownStatusWindow(), w.Form->ShownInfoWindow()}) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_Escape);
        }
        ProcessDeletes();
        QVERIFY(w.Form->ShownStatusWindow() == nullptr);
        QVERIFY(w.Form->ShownInfoWindow() == nullptr);
    }

    void closeUnloadsTheStatusWindow() {
        QTemporaryDir folder;
        TestWindow w;
        w.Open(WriteLog(folder, QStringLiteral("status.raw"), StatusLog(800)));
        w.Form->DigitalStatusAction->trigger();
        // The Close button must destroy the window, not just hide it.
        w.Form->ShownStatusWindow()->CloseButton->click();
        ProcessDeletes();
        QVERIFY(w.Form->ShownStatusWindow() == nullptr);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("StatusWindow")), 0);

        // Reopening builds a fresh window, which reads the log still loaded and so shows ON at
        // once.
        w.Form->DigitalStatusAction->trigger();
        StatusWindow* fresh = w.Form->ShownStatusWindow();
        QVERIFY(fresh != nullptr && fresh->isVisible());
        QCOMPARE(fresh->PointLabels[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));

        fresh->close();  // the window's own close box
        ProcessDeletes();
        QVERIFY(w.Form->ShownStatusWindow() == nullptr);
    }

    void infoWindowExistsOnceWithTheVersionLine() {
        TestWindow w;
        w.Form->InfoAction->trigger();
        InfoWindow* info = w.Form->ShownInfoWindow();
        QVERIFY(info != nullptr && info->isVisible());
        // A second trigger must return the same Info window.
        w.Form->InfoAction->trigger();
        QCOMPARE(w.Form->ShownInfoWindow(), info);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("InfoWindow")), 1);
        QCOMPARE(info->windowTitle(), QStringLiteral(" Info"));
        QCOMPARE(info->TitleLabel->text(), QStringLiteral("Orbilog"));
        QCOMPARE(info->VersionLabel->text(), QStringLiteral("Version 2.0.1    (20.03.2006)"));
        QVERIFY(!info->windowIcon().isNull());
        // The Info window's icon must differ from the main window's, compared by cache key.
        QVERIFY(info->windowIcon().cacheKey() != w.Form->windowIcon().cacheKey());
        for (const QLabel* credit : {info->FirstCredit, info->SecondCredit, info->ThirdCredit}) QVERIFY(!credit->text().isEmpty());

        info->close();
        ProcessDeletes();
        QVERIFY(w.Form->ShownInfoWindow() == nullptr);
        w.Form->InfoAction->trigger();
        QVERIFY(w.Form->ShownInfoWindow() != nullptr);
    }

    void bordersAndPlaces() {
        TestWindow w;
        w.Form->DigitalStatusAction->trigger();
        w.Form->InfoAction->trigger();
        StatusWindow& status = *w.Form->ShownStatusWindow();
        InfoWindow& info = *w.Form->ShownInfoWindow();

        // Equal minimum and maximum sizes fix the Info window at 290 by 140.
        QCOMPARE(info.minimumSize(), QSize(290, 140));
        QCOMPARE(info.maximumSize(), QSize(290, 140));
        QVERIFY(!(info.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(info.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(info.windowFlags() & Qt::WindowCloseButtonHint);

        QCOMPARE(status.windowTitle(), QStringLiteral("Form3"));
        QVERIFY(status.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(status.windowFlags() & Qt::WindowMaximizeButtonHint);
        // The page is 706 by 830 while the window, equally wide, must fit the screen's available
        // area and may widen beyond 706.
        QCOMPARE(status.Page->size(), QSize(706, 830));
        QVERIFY(status.screen()->availableGeometry().contains(status.frameGeometry()));
        QCOMPARE(status.width(), 706);
        QVERIFY(status.maximumSize().width() > 706);
        QCOMPARE(status.Heading->text(), QStringLiteral("UO-11  Digital Status Channel"));
        QVERIFY(status.Heading->font().bold());
        QCOMPARE(status.Heading->font().pointSizeF(), 18.0);

        const auto places = [&] {
            return QList<QRect>{status.Heading->geometry(),     status.PointLabels[0]->geometry(),
                                status.PointLabels[47]->geometry(), status.PointLabels[48]->geometry(),
                                status.PointLabels[95]->geometry(), status.CloseButton->geometry()};
        };
        // Points 0 to 47 fill the column at x 16 and points 48 to 95 the column at x 320. Each
        // column runs from y 48 to 800, so the step is (800 - 48) / 47 = 16.
        const QList<QRect> expected = {QRect(16, 8, 465, 33),  QRect(16, 48, 289, 17),  QRect(16, 800, 289, 17),
                                       QRect(320, 48, 289, 17), QRect(320, 800, 289, 17), QRect(624, 792, 65, 25)};
        QCOMPARE(places(), expected);
        // Controls keep fixed places on the page, so enlarging the window moves none of them.
        status.resize(900, 900);
        QCOMPARE(places(), expected);  // resizing moves no control
        // Smaller than its page, the window scrolls to Close.
        status.resize(706, 400);
        auto* scroll = status.findChild<QScrollArea*>();
        QVERIFY(scroll != nullptr);
        scroll->ensureWidgetVisible(status.CloseButton);
        const QRect close(status.CloseButton->mapTo(&status, QPoint()), status.CloseButton->size());
        QVERIFY(status.rect().contains(close));

        QCOMPARE(info.TitleLabel->geometry(), QRect(16, 24, 265, 17));
        QCOMPARE(info.VersionLabel->geometry(), QRect(56, 48, 169, 17));
        QCOMPARE(info.TopLine->geometry().top(), 64);
        QCOMPARE(info.ThirdCredit->geometry(), QRect(72, 112, 161, 17));
        // The third credit ends at y 112 + 17 - 1 = 128, which in a 140-high window leaves 140 - 1
        // - 128 = 11 pixels, at least the 8 required.
        QVERIFY(info.height() - 1 - info.ThirdCredit->geometry().bottom() >= 8);  // off the bottom edge
    }

    void closingTheMainWindowClosesThem() {
        TestWindow w;
        w.Form->DigitalStatusAction->trigger();
        w.Form->InfoAction->trigger();
        // Closing the main window must destroy both secondary windows once deferred deletions run.
        w.Form->close();
        ProcessDeletes();
        QVERIFY(w.Form->ShownStatusWindow() == nullptr);
        QVERIFY(w.Form->ShownInfoWindow() == nullptr);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("StatusWindow")) + OpenWindowsNamed(QStringLiteral("InfoWindow")), 0);
    }
};

QTEST_MAIN(SecondaryWindowsTest)
#include "SecondaryWindowsTest.moc"
