// The chart's context menu: which entries it offers when, the CSV export
// against orbilog-decode --csv, and the saved and copied pictures.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QtTest>

#include "ChartMenu.h"
#include "Form1.h"
#include "FormsTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

// A save dialog that gives one scripted answer and keeps what it was offered.
class ScriptedSave final : public ChartSaveDialog {
public:
    // The path and type index handed back by every ShowSave call; Window::Answer sets it before
    // each click, and the same answer repeats until it is set again.
    Choice Answer;
    QStringList Types;
    // Stays -1 until ShowSave runs, so it also shows whether the dialog was asked at all.
    int Offered = -1;
    QString FileName;

    // Keeps the suggested file name, the offered types and the preselected type index, then
    // returns the scripted answer unchanged.
    Choice ShowSave(const QString&, const QString& fileName, const QStringList& types, int type) override {
        FileName = fileName;
        Types = types;
        Offered = type;
        return Answer;
    }
};

// A TestWindow whose chart menu saves through a ScriptedSave and reports to ChartWarnings, kept
// apart from the window's own Warnings; the constructor shows the window and stops the whole run
// if it never appears, since later checks compare against the drawn chart's viewport size.
struct Window : TestWindow {
    QTemporaryDir Folder;
    ScriptedSave* Save = nullptr;
    QStringList ChartWarnings;

    Window() {
        auto save = std::make_unique<ScriptedSave>();
        // The raw pointer is taken before ownership moves into the menu and stays usable while
        // Form lives.
        Save = save.get();
        Menu().SetSaveDialog(std::move(save));
        Menu().SetWarningSink([this](const QString& text) { ChartWarnings.append(text); });
        Form->show();
        if (!QTest::qWaitForWindowExposed(Form.get())) qFatal("the window does not show");
    }
    ChartMenu& Menu() { return Form->ChartContextMenu(); }
    QtMSChart1& Chart() { return Form->Chart(); }
    // Clicks the channel's round button; the short wait lets queued events run before the test
    // reads the chart.
    void Choose(int channel) {
        Form->Option1[channel]->click();
        QTest::qWait(20);
    }
    // Points the next save at a file of that name in this window's temporary folder, with the
    // given type index.
    void Answer(const QString& name, int type) { Save->Answer = {Folder.filePath(name), type}; }
    // A copy of the sample log in the folder: opening a log writes its
    // companion file beside it, which must not land in the source tree.
    QString Sample() const {
        const QString copy = Folder.filePath(QStringLiteral("uo11-sample.raw"));
        // Copies only once, so later calls reuse the copy and whatever companion file opening it
        // wrote beside it.
        if (!QFile::exists(copy)) QFile::copy(QStringLiteral(ORBILOG_SAMPLES_DIR "/uo11-sample.raw"), copy);
        return copy;
    }
};

// The rows of a CSV text, each a list of cells with quotes removed.
QList<QStringList> ParseCsv(const QString& text) {
    // A cell in quotes may hold commas and doubled quotes, e.g. a,"b ""x"", c" followed by CRLF
    // gives one row ["a", "b \"x\", c"].
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote; the second is skipped.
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
    // Text after the last CRLF is dropped, so an export without a final CRLF would lose its last
    // row here.
    return rows;
}

// What orbilog-decode --csv writes for the log: frame, time and the channel's
// column, in the header and for frames first to last.
QList<QStringList> DecoderColumn(const QString& log, int channel, int first, int last) {
    // An empty list on timeout or a non-zero exit makes the caller's size check fail. Row 0 is the
    // header and row r+1 is frame r, so first=1, last=2 keeps CSV rows 2 and 3; cells 0 and 1 are
    // frame and time, and channel c is cell 2+c.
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

// A null string when the file cannot be opened, which then fails the CRLF check.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class ChartMenuTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the default locale to C, so the de_DE row changes only the form's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // With no channel charted all four entries must be disabled, and enabled after Choose(0);
    // UpdateEntries is called before each check.
    void entriesNeedAChartedChannel() {
        Window w;
        ChartMenu& menu = w.Menu();
        const QList<QAction*> entries{menu.CopyImage, menu.SaveImage, menu.ExportData, menu.ResetZoom};
        QCOMPARE(menu.Menu()->actions().first()->text(), QStringLiteral("Copy Image"));
        menu.UpdateEntries();
        for (QAction* entry : entries) QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
        w.Choose(0);
        menu.UpdateEntries();
        for (QAction* entry : entries) QVERIFY2(entry->isEnabled(), qPrintable(entry->text()));
    }

    void exportEqualsTheDecoderColumn_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("first");  // the rows zoomed to, 0 for every frame
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("locale");
        const QString sample = QStringLiteral("sample");
        QTest::newRow("sample, every frame") << sample << 0 << 0 << 0 << "C";
        // Chart rows 2 to 3 are frames 1 to 2: the test compares against decoder frames first-1 to
        // last-1.
        QTest::newRow("sample, frames 1 to 2 shown") << sample << 0 << 2 << 3 << "C";
        QTest::newRow("a decimal comma on screen") << sample << 0 << 0 << 0 << "de_DE";
        // Channel 2 of this log has readings in frames 0 and 2; frame 1 has only a header, so its
        // cell must be empty.
        QTest::newRow("a frame without a value") << "gap" << 2 << 0 << 0 << "C";
    }

    void exportEqualsTheDecoderColumn() {
        QFETCH(QString, log);
        QFETCH(int, channel);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, locale);
        Window w;
        // Only the screen gets de_DE; the exported file must still equal the decoder's output.
        w.Form->setLocale(QLocale(locale));
        if (log == "sample") log = w.Sample();
        if (log == "gap") {
            log = WriteLog(w.Folder, QStringLiteral("gap.raw"),
                           {Header(QStringLiteral("880715 093012")),
                            Row({{0, 1}, {1, 1}, {2, 600}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}),
                            Header(QStringLiteral("880715 093016")), Header(QStringLiteral("880715 093020")),
                            Row({{0, 1}, {1, 1}, {2, 700}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}})});
        }
        w.Open(log);
        w.Choose(channel);
        if (first > 0) w.Chart().ShowRows(first, last);

        // The file is named "export" without a suffix, yet export.csv is read back, so the test
        // needs the suffix added. When zoomed, type 1 is chosen, matching the preselected index.
        w.Answer(QStringLiteral("export"), first > 0 ? 1 : 0);
        w.Menu().ExportData_Click();
        QCOMPARE(w.Save->Types.size(), first > 0 ? 2 : 1);
        QCOMPARE(w.Save->Offered, first > 0 ? 1 : 0);  // the frames shown come first when zoomed
        QVERIFY(w.ChartWarnings.isEmpty());
        const QString text = ReadText(w.Folder.filePath(QStringLiteral("export.csv")));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));

        // Unzoomed, the expected frames are 0 to RowCount-1.
        const int frames = w.Chart().RowCount();
        const QList<QStringList> expected =
            DecoderColumn(log, channel, first > 0 ? first - 1 : 0, first > 0 ? last - 1 : frames - 1);
        // More than the header row, which also fails a decoder that did not run.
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
        // Type 0 saves a PNG at the viewport size, type 1 a PNG at twice it, type 2 an SVG.
        QTest::newRow("PNG as shown") << "chart.png" << 0 << "chart.png" << 1;
        QTest::newRow("PNG twice the size") << "chart.png" << 1 << "chart.png" << 2;
        QTest::newRow("SVG") << "chart.svg" << 2 << "chart.svg" << 1;
        // A name without a suffix gets .svg from type 2.
        QTest::newRow("suffix from the type") << "chart" << 2 << "chart.svg" << 1;
    }

    void savedPicturesHaveTheChartsSize() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(int, scale);
        Window w;
        w.Open(w.Sample());
        w.Choose(0);
        w.Answer(name, type);
        w.Menu().SaveImage_Click();
        QVERIFY2(w.ChartWarnings.isEmpty(), qPrintable(w.ChartWarnings.join(u'\n')));
        // The suggested name is built from the log's name and the channel, ending in .png for
        // every row of this test.
        QVERIFY(w.Save->FileName.endsWith(QStringLiteral("uo11-sample-channel-0.png")));

        const QString path = w.Folder.filePath(file);
        const QSize size = w.Chart().viewport()->size();
        if (file.endsWith(QLatin1String(".svg"))) {
            // The SVG's default size must equal the viewport; rendered on white, it must give more
            // than two colours, which a blank or one-colour picture would not.
            QSvgRenderer svg(path);
            QVERIFY(svg.isValid());
            QCOMPARE(svg.defaultSize(), size);
            QImage drawn(size, QImage::Format_ARGB32);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            svg.render(&painter);
            painter.end();
            QVERIFY(drawn.convertToFormat(QImage::Format_Indexed8).colorCount() > 2);  // more than a blank page
        } else {
            QImage image(path);
            QVERIFY(!image.isNull());
            QCOMPARE(image.size(), size * scale);
            QVERIFY(image.convertToFormat(QImage::Format_Indexed8).colorCount() > 2);
        }
    }

    // The folder "missing" is never made, so both writes fail; each adds exactly one warning, and
    // the warning must name the file.
    void unwritablePlaceWarns() {
        Window w;
        w.Choose(0);
        w.Save->Answer = {w.Folder.filePath(QStringLiteral("missing/chart.png")), 0};
        w.Menu().SaveImage_Click();
        QCOMPARE(w.ChartWarnings.size(), 1);
        QVERIFY(w.ChartWarnings[0].contains(QStringLiteral("chart.png")));
        w.Save->Answer = {w.Folder.filePath(QStringLiteral("missing/data.csv")), 0};
        w.Menu().ExportData_Click();
        QCOMPARE(w.ChartWarnings.size(), 2);
        QVERIFY(w.ChartWarnings[1].contains(QStringLiteral("data.csv")));
    }

    void copyPutsThePictureOnTheClipboard() {
        Window w;
        w.Open(w.Sample());
        w.Choose(0);
        // Cleared first, so an image left from earlier cannot pass the size check.
        QGuiApplication::clipboard()->clear();
        w.Menu().CopyImage->trigger();
        QCOMPARE(QGuiApplication::clipboard()->image().size(), w.Chart().viewport()->size());
    }
};

// Creates the application and runs each private slot as a test, with each _data slot feeding its
// rows.
QTEST_MAIN(ChartMenuTest)
#include "ChartMenuTest.moc"
