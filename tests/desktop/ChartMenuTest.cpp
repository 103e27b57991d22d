// The chart's context menu: which entries it offers when, the CSV export
// against orbilog-decode --csv, and the saved and copied pictures.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QDomDocument>
#include <QSvgRenderer>
#include <QtTest>

#include "desktop/charts/ChartImage.h"
#include "desktop/charts/ChartMenu.h"
#include "desktop/MainWindow.h"
#include "WindowTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

struct Window : TestWindow {
    QTemporaryDir Folder;
    QStringList ChartWarnings;

    Window() {
        Menu().SetWarningSink([this](const QString& text) { ChartWarnings.append(text); });
        Show();
    }
    ChartMenu& Menu() { return Form->View().ChartContextMenu(); }
    // The answer of the next save dialog: a file in the folder and a type.
    void Answer(const QString& name, int type) { Dialogs->Answers.push_back({{Folder.filePath(name)}, type}); }
    // What the last dialog offered.
    const FileDialogs::Request& Offered() const { return Dialogs->Shown.back().Request; }
};

// The rows of a CSV text, each a list of cells with quotes removed.
QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

// What orbilog-decode --csv writes for the log: frame, time and the channel's
// column, in the header and for frames first to last.
QList<QStringList> DecoderColumn(const QString& log, int channel, int first, int last) {
    QProcess decoder;
    decoder.start(QStringLiteral(ORBILOG_DECODE_PATH), {QStringLiteral("--csv"), log});
    if (!decoder.waitForFinished(30000) || decoder.exitCode() != 0) return {};
    const QList<QStringList> all = ParseCsv(QString::fromUtf8(decoder.readAllStandardOutput()));
    QList<QStringList> column;
    for (qsizetype row = 0; row < all.size(); ++row) {
        if (row == 0 || (row - 1 >= first && row - 1 <= last))
            column.append({all[row][0], all[row][1], all[row][2 + channel]});
    }
    return column;
}

}  // namespace

class ChartMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void entriesNeedAChartedChannel() {
        Window w;
        ChartMenu& menu = w.Menu();
        const QList<QAction*> entries{menu.CopyImage, menu.SaveImage, menu.ExportData, menu.ResetZoom};
        QCOMPARE(menu.Menu()->actions().first()->text(), QStringLiteral("&Copy Image"));
        menu.UpdateEntries();
        for (QAction* entry : entries) QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
        w.Choose(0);
        menu.UpdateEntries();
        for (QAction* entry : entries) QVERIFY2(entry->isEnabled(), qPrintable(entry->text()));
    }

    // The keyboard's marker is the user's tool, not the data: a picture of
    // the chart is the same with it as without it.
    void pictureLeavesTheMarkerOut() {
        Window w;
        w.Open(WriteLog(w.Folder, QStringLiteral("rising.raw"), RisingLog(40, 4)));
        w.Choose(0);
        // Both pictures of a view laid out alike: setting the marker lays the
        // view out again, so the plain one is taken after the same step.
        w.Chart().SetMarker(-1);
        QTest::qWait(20);
        const QImage plain = ChartImage(w.Chart());
        w.Chart().SetMarker(20);
        QTest::qWait(20);
        QCOMPARE(w.Chart().MarkerRow(), 21);
        QCOMPARE(ChartImage(w.Chart()), plain);
    }

    void exportEqualsTheDecoderColumn_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("first");  // the rows zoomed to, 0 for every frame
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("locale");
        const QString sample = QStringLiteral("sample");
        QTest::newRow("sample, every frame") << sample << 0 << 0 << 0 << "C";
        QTest::newRow("sample, frames 1 to 2 shown") << sample << 0 << 2 << 3 << "C";
        QTest::newRow("a decimal comma on screen") << sample << 0 << 0 << 0 << "de_DE";
        QTest::newRow("a frame without a value") << "gap" << 2 << 0 << 0 << "C";
    }

    void exportEqualsTheDecoderColumn() {
        QFETCH(QString, log);
        QFETCH(int, channel);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, locale);
        Window w;
        w.Form->setLocale(QLocale(locale));
        if (log == "sample") log = SampleCopy(w.Folder);
        if (log == "gap") log = WriteLog(w.Folder, QStringLiteral("gap.raw"), ThreeFrameLog());
        w.Open(log);
        w.Choose(channel);
        if (first > 0) w.Chart().ShowRows(first, last);

        w.Answer(QStringLiteral("export"), first > 0 ? 1 : 0);
        w.Menu().ExportData_Click();
        QCOMPARE(w.Offered().Types.size(), first > 0 ? 2 : 1);
        QCOMPARE(w.Offered().Type, first > 0 ? 1 : 0);  // the frames shown come first when zoomed
        QVERIFY(w.ChartWarnings.isEmpty());
        const QString text = QString::fromUtf8(FileBytes(w.Folder.filePath(QStringLiteral("export.csv"))));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));

        const int frames = w.Chart().RowCount();
        const QList<QStringList> expected =
            DecoderColumn(log, channel, first > 0 ? first - 1 : 0, first > 0 ? last - 1 : frames - 1);
        QVERIFY(expected.size() > 1);
        QCOMPARE(ParseCsv(text), expected);
        if (log.endsWith(QLatin1String("gap.raw")))
            QCOMPARE(expected[2], (QStringList{"1", "09:30:16", ""}));  // the empty cell is there
    }

    void savedPicturesHaveTheChartsSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("scale");
        QTest::newRow("PNG as shown") << "chart.png" << 0 << "chart.png" << 1;
        QTest::newRow("PNG twice the size") << "chart.png" << 1 << "chart.png" << 2;
        QTest::newRow("SVG") << "chart.svg" << 2 << "chart.svg" << 1;
        QTest::newRow("suffix from the type") << "chart" << 2 << "chart.svg" << 1;
    }

    void savedPicturesHaveTheChartsSize() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(int, scale);
        Window w;
        w.Open(SampleCopy(w.Folder));
        w.Choose(0);
        w.Answer(name, type);
        w.Menu().SaveImage_Click();
        QVERIFY2(w.ChartWarnings.isEmpty(), qPrintable(w.ChartWarnings.join(u'\n')));
        QVERIFY(w.Offered().FileName.endsWith(QStringLiteral("uo11-sample-channel-0.png")));

        const QString path = w.Folder.filePath(file);
        const QSize size = w.Chart().viewport()->size();
        if (file.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QCOMPARE(svg.defaultSize().width(), size.width());
            QVERIFY(svg.defaultSize().height() > size.height());  // the caption stands above the chart
            QFile text(path);
            QVERIFY(text.open(QIODevice::ReadOnly));
            const QString drawing = QString::fromUtf8(text.readAll());
            for (const char* said : {"Channel #0", "Solar Array -Y current", "Unit: mA", "frames "})
                QVERIFY2(drawing.contains(QLatin1String(said)), said);
            QImage drawn(svg.defaultSize(), QImage::Format_ARGB32);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            svg.render(&painter);
            painter.end();
            QVERIFY(drawn.convertToFormat(QImage::Format_Indexed8).colorCount() > 2);  // more than a blank page
        } else {
            QImage image(path);
            QVERIFY(!image.isNull());
            QCOMPARE(image.width(), size.width() * scale);
            QVERIFY(image.height() > size.height() * scale);  // the caption stands above the chart
            QVERIFY(image.convertToFormat(QImage::Format_Indexed8).colorCount() > 2);
        }
    }

    // Zoomed into the middle, the line runs far past both sides of the plot:
    // in the SVG drawing every point of it still lies within the plot area.
    void svgLineStaysInThePlot() {
        Window w;
        QStringList lines;  // 40 frames; channel 0 jumps up and down from frame to frame
        for (int frame = 0; frame < 40; ++frame) {
            lines.append(Header(QStringLiteral("880715 1000%1").arg(frame, 2, 10, QLatin1Char('0'))));
            lines.append(RowOfTen(0, {{0, frame % 2 == 0 ? 100 + frame : 900 - frame}}));
        }
        w.Open(WriteLog(w.Folder, QStringLiteral("jumps.raw"), lines));
        w.Choose(0);
        ChannelChart& chart = w.Chart();
        QCOMPARE(chart.RowCount(), 40);
        chart.ShowRows(chart.RowCount() / 2 - 3, chart.RowCount() / 2 + 3);
        chart.Refresh();
        const QString path = w.Folder.filePath(QStringLiteral("zoomed.svg"));
        QCOMPARE(SaveChartImage(chart, path), QString());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument svg;
        QVERIFY(svg.setContent(&file));
        const QString ink = ChartView::LinePen().color().name();
        const double below = QSvgRenderer(path).defaultSize().height() - chart.viewport()->height();
        const QRectF plot = chart.PlotArea().translated(0, below).adjusted(-1, -1, 1, 1);
        int points = 0;
        const QDomNodeList groups = svg.elementsByTagName(QStringLiteral("g"));
        for (int g = 0; g < groups.size(); ++g) {
            const QDomElement group = groups.at(g).toElement();
            if (group.attribute(QStringLiteral("stroke")) != ink) continue;
            // The group's transform, "matrix(1,0,0,1,dx,dy)", only moves.
            const QStringList matrix = group.attribute(QStringLiteral("transform")).section(u'(', 1).chopped(1).split(u',');
            const QPointF shift = matrix.size() == 6 ? QPointF(matrix[4].toDouble(), matrix[5].toDouble()) : QPointF();
            for (QDomElement line = group.firstChildElement(); !line.isNull(); line = line.nextSiblingElement()) {
                const QStringList pairs = line.attribute(QStringLiteral("points")).simplified().split(u' ', Qt::SkipEmptyParts);
                for (const QString& pair : pairs) {
                    const QPointF at = QPointF(pair.section(u',', 0, 0).toDouble(), pair.section(u',', 1, 1).toDouble()) + shift;
                    QVERIFY2(plot.contains(at), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
                    ++points;
                }
                QVERIFY2(line.tagName() != u"path", "the line is drawn as polylines");
            }
        }
        QVERIFY(points >= 7);  // the line of the rows shown was drawn
        // The axis labels at their size on screen: 8 points at the screen's resolution.
        QVERIFY(svg.toString().contains(QStringLiteral("font-size=\"%1\"").arg(qRound(8.0 * chart.logicalDpiY() / 72))));
    }

    void unwritablePlaceWarns() {
        Window w;
        w.Choose(0);
        w.Answer(QStringLiteral("missing/chart.png"), 0);
        w.Menu().SaveImage_Click();
        QCOMPARE(w.ChartWarnings.size(), 1);
        QVERIFY(w.ChartWarnings[0].contains(QStringLiteral("chart.png")));
        w.Answer(QStringLiteral("missing/data.csv"), 0);
        w.Menu().ExportData_Click();
        QCOMPARE(w.ChartWarnings.size(), 2);
        QVERIFY(w.ChartWarnings[1].contains(QStringLiteral("data.csv")));
    }

    void copyPutsThePictureOnTheClipboard() {
        Window w;
        w.Open(SampleCopy(w.Folder));
        w.Choose(0);
        QGuiApplication::clipboard()->clear();
        w.Menu().CopyImage->trigger();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied, ChartImage(w.Chart()));
        QVERIFY(copied.height() > w.Chart().viewport()->height());
        QVERIFY(w.Chart().PictureCaption().startsWith(QStringLiteral("Channel #0   Solar Array -Y current   Unit: mA\n")));
    }
};

QTEST_MAIN(ChartMenuTest)
#include "ChartMenuTest.moc"
