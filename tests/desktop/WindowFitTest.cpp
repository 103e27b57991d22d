// The main window on screens of every size: it grows and shrinks with the
// chart taking the room, scrolls below its least size, and opens with its
// whole frame on the screen's free area at any scaling.

#include <QApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>
#include <iostream>

#include "archive/AddLogs.h"
#include "desktop/HistoryWindow.h"
#include "desktop/MainWindow.h"
#include "desktop/TextFit.h"
#include "WindowTestSupport.h"
#include "desktop/charts/ChannelChart.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// The environment variable under which this program, started again, only
// places a window, "main" or "history", and prints where its frame and the
// free area lie, its size and the size it was placed for.
const char* const PlaceOnlyVariable = "ORBILOG_PLACE_ONLY";

QString RectText(const QRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect RectFrom(const QString& text) {
    const QStringList n = text.split(u' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

// Waits until a window manager has framed the window, for as long as one
// would take; false when none does.
bool WaitUntilFramed(const QWidget& window) {
    if (QGuiApplication::platformName() == u"offscreen") return false;
    return QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 5000);
}

// The child: a main window placed as at start, with a saved place when
// ORBILOG_SAVED_PLACE gives one ("x y"); for "history", then the history
// window of the archive ORBILOG_ARCHIVE names, as Open Archive places it.
int PlaceOnly(int argc, char** argv) {
    QApplication app(argc, argv);
    ThrowawaySettings settings;
    settings.Use();
    const QStringList saved = qEnvironmentVariable("ORBILOG_SAVED_PLACE").split(u' ', Qt::SkipEmptyParts);
    if (saved.size() == 2) QSettings().setValue(QStringLiteral("MainWindow/Position"), QPoint(saved[0].toInt(), saved[1].toInt()));
    TelemetryStore store;
    MainWindow form(store);
    form.PlaceAtStart();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 3;
    QWidget* window = &form;
    QSize wanted = form.DefaultSize();
    if (qEnvironmentVariable(PlaceOnlyVariable) == u"history") {
        if (!form.Archive().OpenArchive(qEnvironmentVariable("ORBILOG_ARCHIVE"))) return 4;
        window = form.Archive().History();
        wanted = form.Archive().History()->DefaultSize();
        if (!QTest::qWaitForWindowExposed(window)) return 3;
    }
    const bool framed = WaitUntilFramed(*window);
    QTest::qWait(framed ? 500 : 50);  // the place and size the window system gave after the frame
    std::cout << "frame " << RectText(window->frameGeometry()).toStdString() << "\n"
              << "area " << RectText(window->screen()->availableGeometry()).toStdString() << "\n"
              << "size " << window->width() << " " << window->height() << "\n"
              << "wanted " << wanted.width() << " " << wanted.height() << "\n"
              << "framed " << framed << "\n";
    return 0;
}

// What the child printed, by the first word of each line.
struct Placed {
    QRect Frame;
    QRect Area;
    QSize Size;
    QSize Wanted;
    bool Framed = false;
};

Placed ReadPlaced(const QString& output) {
    Placed placed;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString key = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        const QStringList n = rest.split(u' ');
        if (key == u"frame") placed.Frame = RectFrom(rest);
        if (key == u"area") placed.Area = RectFrom(rest);
        if (key == u"size" && n.size() == 2) placed.Size = QSize(n[0].toInt(), n[1].toInt());
        if (key == u"wanted" && n.size() == 2) placed.Wanted = QSize(n[0].toInt(), n[1].toInt());
        if (key == u"framed") placed.Framed = rest == u"1";
    }
    return placed;
}

}  // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void sizes_data() {
        QTest::addColumn<QSize>("size");   // the window's, or empty for its default size
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("default") << QSize() << false;
        QTest::newRow("1400 x 900") << QSize(1400, 900) << false;
        QTest::newRow("a little shorter") << QSize(791, 650) << false;
        QTest::newRow("below the least size") << QSize(700, 450) << true;
    }

    // The grid keeps its place and size; the chart takes the difference; the
    // path and Exit stay under the chart, the counts share the extra width.
    void sizes() {
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        TestWindow w;
        MainWindow& form = *w.Form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect option = form.View().ChannelButtons[59]->geometry();
        const QRect value = form.View().ValueBoxes[30]->geometry();
        const QSize frame = form.View().ChartFrame->size();
        const QSize chart = form.View().Chart().size();
        const int counts = form.View().RowCountsBox->width() + form.View().ValueCountsBox->width() + form.View().FrameCountBox->width();
        const int exitBelowChart = form.View().ExitButton->y() - form.View().ChartFrame->geometry().bottom();
        const QSize client = form.View().size();

        form.resize(size.isValid() ? size : form.DefaultSize());
        QTRY_COMPARE(form.size(), size.isValid() ? size : form.DefaultSize());
        QApplication::processEvents();

        QCOMPARE(form.View().ChannelButtons[59]->geometry(), option);
        QCOMPARE(form.View().ValueBoxes[30]->geometry(), value);
        QCOMPARE(form.ClientScroll->verticalScrollBar()->isVisible(), scrolls);
        const QSize grown = form.View().size() - client;
        if (!scrolls) {
            QCOMPARE(form.View().ChartFrame->size(), frame + grown);
            QCOMPARE(form.View().Chart().size(), chart + grown);
            QCOMPARE(form.View().RowCountsBox->width() + form.View().ValueCountsBox->width() + form.View().FrameCountBox->width(), counts + grown.width());
        }
        QCOMPARE(form.View().ExitButton->y() - form.View().ChartFrame->geometry().bottom(), exitBelowChart);
        QVERIFY(form.View().rect().contains(form.View().ExitButton->geometry()));
        QVERIFY(form.View().rect().contains(form.View().FrameCountBox->geometry()));
    }

    // At the default size the strip's counts read whole, with the texts of
    // a full 501-frame pass and of the widest counts one can hold.
    void countsReadWholeAtTheDefaultSize_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("rows of a full pass") << int(FieldKind::RowCounts) << "3501 good / 29 bad raws";
        QTest::newRow("values of a full pass") << int(FieldKind::ValueCounts) << "34730 good / 246 bad values";
        QTest::newRow("frames of a full pass") << int(FieldKind::FrameCount) << "501 records";
        QTest::newRow("the widest rows") << int(FieldKind::RowCounts) << "1753 good / 1754 bad raws";
        QTest::newRow("the widest values") << int(FieldKind::ValueCounts) << "17535 good / 17535 bad values";
    }

    void countsReadWholeAtTheDefaultSize() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        TestWindow w;
        w.Show();
        QCOMPARE(w.Form->size(), w.Form->DefaultSize());
        const FieldId field{FieldKind(kind)};
        w.Form->Fields().Write(field, text.toStdString());
        const QLineEdit& box = *w.Form->View().FieldBox(field);
        QCOMPARE(box.text(), text);
        QVERIFY2(QFontMetricsF(box.font()).horizontalAdvance(text) <= TextWidth(&box),
                 qPrintable(QStringLiteral("%1 at stretch %2").arg(text).arg(box.font().stretch())));
        QCOMPARE(box.toolTip(), QString());
    }

    void initTestCase() {
        // The history window needs an archive: one of a single pass.
        QStringList lines = RisingLog(20, 4);
        const QString log = WriteLog(folder_, QStringLiteral("pass.raw"), lines);
        archive_ = folder_.filePath(QStringLiteral("archive.db"));
        QCOMPARE(archive::AddLogsToArchive(archive_.toStdString(), {log.toStdString()}, {}, {}).Added, 1);
    }

    // Each window opens with its whole frame on the free area of a screen of
    // any size and scaling: at its own size where that fits, else made
    // smaller, and not to nothing.
    void screens_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("saved");  // a place kept from the last run, "x y"
        QTest::newRow("1024 x 700") << "main" << QSize(1024, 700) << "1" << "";
        QTest::newRow("1600 x 1000 at 200 %") << "main" << QSize(1600, 1000) << "2" << "";
        QTest::newRow("1920 x 1080 at 150 %") << "main" << QSize(1920, 1080) << "1.5" << "";
        QTest::newRow("1366 x 768 at 125 %") << "main" << QSize(1366, 768) << "1.25" << "";
        QTest::newRow("800 x 600") << "main" << QSize(800, 600) << "1" << "";
        QTest::newRow("1024 x 700, kept low right") << "main" << QSize(1024, 700) << "1" << "500 300";
        QTest::newRow("3840 x 2160 at 200 %, kept") << "main" << QSize(3840, 2160) << "2" << "40 30";
        QTest::newRow("history, 1024 x 700") << "history" << QSize(1024, 700) << "1" << "";
        QTest::newRow("history, 1280 x 1024") << "history" << QSize(1280, 1024) << "1" << "";
        QTest::newRow("history, 1600 x 1000 at 200 %") << "history" << QSize(1600, 1000) << "2" << "";
        QTest::newRow("history, 1024 x 700 at 200 %") << "history" << QSize(1024, 700) << "2" << "";
        QTest::newRow("history, 800 x 600, main kept low right") << "history" << QSize(800, 600) << "1" << "300 200";
    }

    void screens() {
        QFETCH(QString, window);
        QFETCH(QSize, screen);
        QFETCH(QString, scale);
        QFETCH(QString, saved);
        QTemporaryDir folder;
        QFile config(folder.filePath(QStringLiteral("screen.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        const QJsonObject one{{"name", "test"}, {"x", 0}, {"y", 0}, {"width", screen.width()},
                              {"height", screen.height()}, {"logicalDpi", 96}, {"dpr", 1}};
        config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{one}}}).toJson());
        config.close();

        const Placed placed = Place(window, QStringLiteral("offscreen:configfile=") + config.fileName(), scale, saved);
        QVERIFY2(placed.Area.contains(placed.Frame), qPrintable(RectText(placed.Frame) + QStringLiteral(" in ") + RectText(placed.Area)));
        QVERIFY(placed.Frame.width() * 2 > placed.Area.width() || placed.Frame.height() * 2 > placed.Area.height());
    }

    // Under a real window manager, the frame it draws: each window's whole
    // frame on the free area, and made smaller only as far as that area
    // asks. Runs where a display with a window manager is at hand (Xvfb
    // with openbox, say); skipped elsewhere.
    void framedByTheWindowManager_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("scale");
        QTest::newRow("main") << "main" << "1";
        QTest::newRow("main at 200 %") << "main" << "2";
        QTest::newRow("history") << "history" << "1";
        QTest::newRow("history at 200 %") << "history" << "2";
    }

    void framedByTheWindowManager() {
        QFETCH(QString, window);
        QFETCH(QString, scale);
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X display");
        const Placed placed = Place(window, QStringLiteral("xcb"), scale, QString());
        if (!placed.Framed) QSKIP("no window manager frames windows on this display");
        const QString seen = RectText(placed.Frame) + QStringLiteral(" in ") + RectText(placed.Area);
        QVERIFY2(placed.Area.contains(placed.Frame), qPrintable(seen));
        // Either at its own size, or filling the free area in that direction
        // (a pixel short at a fractional scale).
        QVERIFY2(placed.Size.width() == placed.Wanted.width() || placed.Frame.width() >= placed.Area.width() - 1, qPrintable(seen));
        QVERIFY2(placed.Size.height() == placed.Wanted.height() || placed.Frame.height() >= placed.Area.height() - 1,
                 qPrintable(seen + QStringLiteral(", %1 high of %2").arg(placed.Size.height()).arg(placed.Wanted.height())));
    }

private:
    // Starts this program again to place the window on the platform given.
    Placed Place(const QString& window, const QString& platform, const QString& scale, const QString& saved) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QLatin1String(PlaceOnlyVariable), window);
        environment.insert(QStringLiteral("ORBILOG_SAVED_PLACE"), saved);
        environment.insert(QStringLiteral("ORBILOG_ARCHIVE"), archive_);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            qWarning("the child ended with %d: %s", child.exitCode(), child.readAllStandardError().constData());
            return {};
        }
        return ReadPlaced(QString::fromUtf8(child.readAllStandardOutput()));
    }

    QTemporaryDir folder_;
    QString archive_;
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(PlaceOnlyVariable)) return PlaceOnly(argc, argv);
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowFitTest.moc"
