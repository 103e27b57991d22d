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
    return {Header(QStringLiteral("880715 093012")),
            Row({{60, word60}, {61, 1}, {62, 0}, {63, 0}, {64, 0}, {65, 0}, {66, 0}, {67, 0}, {68, 0}, {69, 0}})};
}

QStringList Lines(const Form3& form) {
    QStringList lines;
    for (const QLabel* label : form.Label1) lines.append(label->text());
    return lines;
}

QStringList ExpectedLines(const TelemetryStore& store) {
    QStringList lines;
    for (int point = 0; point < StatusPointCount; ++point)
        lines.append(QString::fromStdString(StatusPointText(store, point)));
    return lines;
}

int OpenWindowsNamed(const QString& name) {
    int count = 0;
    for (const QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == name && window->isVisible() ? 1 : 0;
    return count;
}

void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class SecondaryWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void statusLinesComeFromTheWordsAtTheClick() {
        QTemporaryDir folder;
        TestWindow w;
        w.Open(WriteLog(folder, QStringLiteral("plain.raw"), {Header(QStringLiteral("880715 093012"))}));
        w.Form->FormDigital->trigger();
        Form3* status = w.Form->StatusWindow();
        QVERIFY(status != nullptr);
        QVERIFY(status->isVisible());
        // No status word has arrived: every point is unknown, none made up.
        QCOMPARE(status->Label1[0]->text(), QStringLiteral("Ch  #0 : no data"));
        QCOMPARE(status->Label1[10]->text(), QStringLiteral("Ch #10 : no data"));
        for (int point = 0; point < StatusPointCount; ++point)
            QVERIFY2(status->Label1[point]->text().endsWith(QStringLiteral(" : no data")), qPrintable(QString::number(point)));

        w.Open(WriteLog(folder, QStringLiteral("status.raw"), StatusLog(800)));
        QCOMPARE(status->Label1[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));  // the open window follows the log
        w.Form->FormDigital->trigger();
        QCOMPARE(w.Form->StatusWindow(), status);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("Form3")), 1);
        QCOMPARE(status->Label1[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));
        QCOMPARE(status->Label1[23]->text(), QStringLiteral("Ch #23 : 2401 MHz PSK NRZIC"));
        QCOMPARE(status->Label1[95]->text(), QStringLiteral("Ch #95 : OBC TLM Port 0"));
        QCOMPARE(Lines(*status), ExpectedLines(*w.Store));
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
        w.Form->FormDigital->trigger();
        const Form3& status = *w.Form->StatusWindow();
        for (int point = 0; point < StatusPointCount; ++point) {
            const QString expected = point < 24 ? QString::fromStdString(StatusPointText(*w.Store, point))
                                                : (point < 10 ? "Ch  #" : "Ch #") + QString::number(point) + " : no data";
            QCOMPARE(status.Label1[point]->text(), expected);
        }
        QCOMPARE(status.Label1[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));
    }

    void escapeClosesBoth() {
        TestWindow w;
        w.Form->FormDigital->trigger();
        w.Form->MenuInfo->trigger();
        for (QWidget* window : QList<QWidget*>{w.Form->StatusWindow(), w.Form->InfoWindow()}) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_Escape);
        }
        ProcessDeletes();
        QVERIFY(w.Form->StatusWindow() == nullptr);
        QVERIFY(w.Form->InfoWindow() == nullptr);
    }

    void closeUnloadsTheStatusWindow() {
        QTemporaryDir folder;
        TestWindow w;
        w.Open(WriteLog(folder, QStringLiteral("status.raw"), StatusLog(800)));
        w.Form->FormDigital->trigger();
        w.Form->StatusWindow()->Command1->click();
        ProcessDeletes();
        QVERIFY(w.Form->StatusWindow() == nullptr);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("Form3")), 0);

        w.Form->FormDigital->trigger();
        Form3* fresh = w.Form->StatusWindow();
        QVERIFY(fresh != nullptr && fresh->isVisible());
        QCOMPARE(fresh->Label1[0]->text(), QStringLiteral("Ch  #0 : 145 MHz Power ON"));

        fresh->close();  // the window's own close box
        ProcessDeletes();
        QVERIFY(w.Form->StatusWindow() == nullptr);
    }

    void infoWindowExistsOnceWithTheVersionLine() {
        TestWindow w;
        w.Form->MenuInfo->trigger();
        Form2* info = w.Form->InfoWindow();
        QVERIFY(info != nullptr && info->isVisible());
        w.Form->MenuInfo->trigger();
        QCOMPARE(w.Form->InfoWindow(), info);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("Form2")), 1);
        QCOMPARE(info->windowTitle(), QStringLiteral(" Info"));
        QCOMPARE(info->Label1->text(), QStringLiteral("Orbilog"));
        QCOMPARE(info->Label2->text(), QStringLiteral("Version 2.0.1    (20.03.2006)"));
        QVERIFY(!info->windowIcon().isNull());
        QVERIFY(info->windowIcon().cacheKey() != w.Form->windowIcon().cacheKey());
        for (const QLabel* credit : {info->Label3, info->Label4, info->Label5}) QVERIFY(!credit->text().isEmpty());

        info->close();
        ProcessDeletes();
        QVERIFY(w.Form->InfoWindow() == nullptr);
        w.Form->MenuInfo->trigger();
        QVERIFY(w.Form->InfoWindow() != nullptr);
    }

    void bordersAndPlaces() {
        TestWindow w;
        w.Form->FormDigital->trigger();
        w.Form->MenuInfo->trigger();
        Form3& status = *w.Form->StatusWindow();
        Form2& info = *w.Form->InfoWindow();

        QCOMPARE(info.minimumSize(), QSize(290, 130));
        QCOMPARE(info.maximumSize(), QSize(290, 130));
        QVERIFY(!(info.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(info.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(info.windowFlags() & Qt::WindowCloseButtonHint);

        QCOMPARE(status.windowTitle(), QStringLiteral("Form3"));
        QVERIFY(status.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(status.windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(status.Page->size(), QSize(706, 830));
        QVERIFY(status.screen()->availableGeometry().contains(status.frameGeometry()));
        QCOMPARE(status.width(), 706);
        QVERIFY(status.maximumSize().width() > 706);
        QCOMPARE(status.Label2->text(), QStringLiteral("UO-11  Digital Status Channel"));
        QVERIFY(status.Label2->font().bold());
        QCOMPARE(status.Label2->font().pointSizeF(), 18.0);

        const auto places = [&] {
            return QList<QRect>{status.Label2->geometry(),     status.Label1[0]->geometry(),
                                status.Label1[47]->geometry(), status.Label1[48]->geometry(),
                                status.Label1[95]->geometry(), status.Command1->geometry()};
        };
        const QList<QRect> expected = {QRect(16, 8, 465, 33),  QRect(16, 48, 289, 17),  QRect(16, 800, 289, 17),
                                       QRect(320, 48, 289, 17), QRect(320, 800, 289, 17), QRect(624, 792, 65, 25)};
        QCOMPARE(places(), expected);
        status.resize(900, 900);
        QCOMPARE(places(), expected);  // resizing moves no control
        // Smaller than its page, the window scrolls to Close.
        status.resize(706, 400);
        auto* scroll = status.findChild<QScrollArea*>();
        QVERIFY(scroll != nullptr);
        scroll->ensureWidgetVisible(status.Command1);
        const QRect close(status.Command1->mapTo(&status, QPoint()), status.Command1->size());
        QVERIFY(status.rect().contains(close));

        QCOMPARE(info.Label1->geometry(), QRect(16, 24, 265, 17));
        QCOMPARE(info.Label2->geometry(), QRect(56, 48, 169, 17));
        QCOMPARE(info.Line1->geometry().top(), 64);
        QCOMPARE(info.Label5->geometry(), QRect(72, 112, 161, 17));
    }

    void closingTheMainWindowClosesThem() {
        TestWindow w;
        w.Form->FormDigital->trigger();
        w.Form->MenuInfo->trigger();
        w.Form->close();
        ProcessDeletes();
        QVERIFY(w.Form->StatusWindow() == nullptr);
        QVERIFY(w.Form->InfoWindow() == nullptr);
        QCOMPARE(OpenWindowsNamed(QStringLiteral("Form3")) + OpenWindowsNamed(QStringLiteral("Form2")), 0);
    }
};

QTEST_MAIN(SecondaryWindowsTest)
#include "SecondaryWindowsTest.moc"
