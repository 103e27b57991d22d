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

#include "desktop/MainWindow.h"
#include "desktop/TextFit.h"
#include "WindowTestSupport.h"
#include "desktop/charts/ChannelChart.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// The environment variable under which this program, started again, only
// places a main window and prints where its frame and the free area lie.
const char* const PlaceOnlyVariable = "ORBILOG_PLACE_ONLY";

QString RectText(const QRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect RectFrom(const QString& text) {
    const QStringList n = text.split(u' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

// The child: a main window placed as at start, with a saved place when
// ORBILOG_SAVED_PLACE gives one ("x y").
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
    QTest::qWait(1200);  // the checks after the window system has framed the window
    std::cout << "frame " << RectText(form.frameGeometry()).toStdString() << "\n"
              << "area " << RectText(form.screen()->availableGeometry()).toStdString() << "\n";
    return 0;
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
        const QRect option = form.ChannelButtons[59]->geometry();
        const QRect value = form.ValueBoxes[30]->geometry();
        const QSize frame = form.ChartFrame->size();
        const QSize chart = form.Chart().size();
        const int counts = form.RowCountsBox->width() + form.ValueCountsBox->width() + form.FrameCountBox->width();
        const int exitBelowChart = form.ExitButton->y() - form.ChartFrame->geometry().bottom();
        const QSize client = form.Client()->size();

        form.resize(size.isValid() ? size : form.DefaultSize());
        QTRY_COMPARE(form.size(), size.isValid() ? size : form.DefaultSize());
        QApplication::processEvents();

        QCOMPARE(form.ChannelButtons[59]->geometry(), option);
        QCOMPARE(form.ValueBoxes[30]->geometry(), value);
        QCOMPARE(form.ClientScroll->verticalScrollBar()->isVisible(), scrolls);
        const QSize grown = form.Client()->size() - client;
        if (!scrolls) {
            QCOMPARE(form.ChartFrame->size(), frame + grown);
            QCOMPARE(form.Chart().size(), chart + grown);
            QCOMPARE(form.RowCountsBox->width() + form.ValueCountsBox->width() + form.FrameCountBox->width(), counts + grown.width());
        }
        QCOMPARE(form.ExitButton->y() - form.ChartFrame->geometry().bottom(), exitBelowChart);
        QVERIFY(form.Client()->rect().contains(form.ExitButton->geometry()));
        QVERIFY(form.Client()->rect().contains(form.FrameCountBox->geometry()));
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
        const QLineEdit& box = *w.Form->FieldBox(field);
        QCOMPARE(box.text(), text);
        QVERIFY2(QFontMetricsF(box.font()).horizontalAdvance(text) <= TextWidth(&box),
                 qPrintable(QStringLiteral("%1 at stretch %2").arg(text).arg(box.font().stretch())));
        QCOMPARE(box.toolTip(), QString());
    }

    void screens_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("saved");  // a place kept from the last run, "x y"
        QTest::newRow("1024 x 700") << QSize(1024, 700) << "1" << "";
        QTest::newRow("1600 x 1000 at 200 %") << QSize(1600, 1000) << "2" << "";
        QTest::newRow("1920 x 1080 at 150 %") << QSize(1920, 1080) << "1.5" << "";
        QTest::newRow("1366 x 768 at 125 %") << QSize(1366, 768) << "1.25" << "";
        QTest::newRow("800 x 600") << QSize(800, 600) << "1" << "";
        QTest::newRow("1024 x 700, kept low right") << QSize(1024, 700) << "1" << "500 300";
        QTest::newRow("3840 x 2160 at 200 %, kept") << QSize(3840, 2160) << "2" << "40 30";
    }

    void screens() {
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

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QLatin1String(PlaceOnlyVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("ORBILOG_SAVED_PLACE"), saved);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QRect frame = RectFrom(lines[0].section(u' ', 1));
        const QRect area = RectFrom(lines[1].section(u' ', 1));
        QVERIFY2(area.contains(frame), qPrintable(lines.join(QStringLiteral("; "))));
        QVERIFY(frame.width() * 2 > area.width() || frame.height() * 2 > area.height());  // not shrunk to nothing
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(PlaceOnlyVariable)) return PlaceOnly(argc, argv);
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowFitTest.moc"
