// The chart of the chosen channel: the frame's caption, the rows handed to
// the chart and what it draws of them.

#include <QButtonGroup>
#include <QChart>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "desktop/MainWindow.h"
#include "WindowTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

struct Window : TestWindow {
    Window() { FailOnWarnings(); }
};

QList<double> Column(const ChannelChart& chart) {
    QList<double> data;
    for (int row = 1; row <= chart.RowCount(); ++row) data.append(chart.Data(row));
    return data;
}

QList<bool> Valued(const ChannelChart& chart) {
    QList<bool> valued;
    for (int row = 1; row <= chart.RowCount(); ++row) valued.append(chart.HasValue(row));
    return valued;
}

QStringList Labels(const ChannelChart& chart) {
    QStringList labels;
    for (int row = 1; row <= chart.RowCount(); ++row) labels.append(chart.RowLabel(row));
    return labels;
}

}  // namespace

class ChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void captionBeforeAnyLog_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("caption");
        QTest::newRow("with a unit") << 0 << " Channel #0   Solar Array -Y current   Unit: mA ";
        QTest::newRow("uncalibrated") << 4 << " Channel #4   Sun Sensor 1   (uncalibrated) ";
        QTest::newRow("name with a leading blank") << 31 << " Channel #31    -10V Line Current   Unit: mA ";
    }

    void captionBeforeAnyLog() {
        QFETCH(int, channel);
        QFETCH(QString, caption);
        Window w;
        w.Choose(channel);
        QCOMPARE(w.Form->View().ChartFrame->title(), caption);
        // No log yet: one row without a value and without a label, no point.
        QCOMPARE(w.Chart().RowCount(), 1);
        QVERIFY(!w.Chart().HasValue(1));
        QCOMPARE(Labels(w.Chart()), QStringList{QString()});
        QCOMPARE(w.Chart().Points(), QList<QPointF>{});
    }

    void oneRowPerFrame() {
        QTemporaryDir folder;
        Window w;
        w.Show();
        w.Open(WriteLog(folder, QStringLiteral("three.raw"), ThreeFrameLog()));
        const QStringList times{"09:30:12", "09:30:16", "09:30:20"};

        w.Choose(2);
        QCOMPARE(w.Form->View().ChartFrame->title(), QStringLiteral(" Channel #2   Nav Mag Z axis   Unit: µT "));
        // The missing frame breaks the line: two runs of one point each.
        QCOMPARE(Column(w.Chart()), (QList<double>{22.08, 0, 37.31}));
        QCOMPARE(Valued(w.Chart()), (QList<bool>{true, false, true}));
        QCOMPARE(Labels(w.Chart()), times);
        QCOMPARE(w.Chart().Segments(), (QList<QList<QPointF>>{{{0, 22.08}}, {{2, 37.31}}}));
        QCOMPARE(w.Chart().PointText(2), QStringLiteral("09:30:16   no value"));
        QTRY_COMPARE(w.Chart().ShownLabelRows(), (QList<int>{1, 2, 3}));  // three labels fit side by side

        // A failed check leaves a gap like a missing field, while the box shows ".".
        w.Choose(3);
        QCOMPARE(w.Form->View().ValueBoxes[3]->text(), QStringLiteral("."));
        QCOMPARE(w.Form->View().ChartFrame->title(), QStringLiteral(" Channel #3   Nav mag Y axis   Unit: µT "));
        QCOMPARE(Valued(w.Chart()), (QList<bool>{true, false, false}));
        QCOMPARE(Labels(w.Chart()), times);
        QCOMPARE(w.Chart().Segments(), (QList<QList<QPointF>>{{{0, 6.35}}}));
        QCOMPARE(w.Form->View().ChannelButtons[3]->group()->checkedId(), 3);
    }

    // A frame without a value: no point and no line there, a readout of
    // "no value" over it, and a value axis scaled to the points alone.
    void frameWithoutValueLeavesAGap() {
        QTemporaryDir folder;
        Window w;
        w.Show();
        w.Open(WriteLog(folder, QStringLiteral("three.raw"), ThreeFrameLog()));
        w.Choose(2);
        QTest::qWait(50);  // laid out for the new margins
        ChannelChart& chart = w.Chart();

        const auto [low, high] = chart.ValueRange();
        QVERIFY2(low > 0 && low <= 22.08 && high >= 37.31, qPrintable(QStringLiteral("%1 to %2").arg(low).arg(high)));

        const QPointF gap = chart.RowPosition(2);
        QCOMPARE(chart.TextAt(gap), QStringLiteral("09:30:16   no value"));
        QCOMPARE(chart.TextAt(gap - QPointF(0, 40)), QStringLiteral("09:30:16   no value"));
        QCOMPARE(chart.TextAt(chart.RowPosition(1)), QStringLiteral("09:30:12   22.08"));
        QCOMPARE(chart.TextAt(chart.RowPosition(1) + QPointF(0, 40)), QString());

        // The pointer over the gap shows it as the tooltip does.
        QTest::mouseMove(chart.viewport(), gap.toPoint());
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("09:30:16   no value"));
    }

    void valuesUseTheUsersSeparator() {
        QTemporaryDir folder;
        Window w;
        w.Form->setLocale(QLocale(QLocale::German, QLocale::Germany));
        w.Open(WriteLog(folder, QStringLiteral("three.raw"), ThreeFrameLog()));
        QCOMPARE(w.Form->View().ValueBoxes[1]->text(), QStringLiteral("-67,85"));  // the last frame's value
        w.Choose(1);
        QCOMPARE(Column(w.Chart()), (QList<double>{-54.64, -67.85, -67.85}));
        QCOMPARE(w.Chart().PointText(1), QStringLiteral("09:30:12   -54,64"));
    }

    void manyRowsShowAnEvenSubsetOfWholeLabels() {
        QTemporaryDir folder;
        Window w;
        w.Show();
        w.Open(WriteLog(folder, QStringLiteral("full.raw"), RisingLog(FrameCapacity, 1)));
        w.Choose(0);
        QCOMPARE(w.Chart().RowCount(), 501);
        QCOMPARE(w.Chart().Points().size(), 501);
        QCOMPARE(w.Chart().RowLabel(501), QStringLiteral("10:08:20"));

        QTest::qWait(50);  // the chart lays itself out for its new margins
        const QList<int> shown = w.Chart().ShownLabelRows();
        QVERIFY2(shown.size() > 3 && shown.size() < 100, qPrintable(QString::number(shown.size())));
        QCOMPARE(shown.front(), 1);
        const int step = shown[1] - shown[0];
        const QRectF view = w.Chart().rect();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (i > 0) {
                QCOMPARE(shown[i] - shown[i - 1], step);
                QVERIFY(!w.Chart().LabelRect(shown[i - 1]).intersects(w.Chart().LabelRect(shown[i])));
            }
            const QRectF label = w.Chart().LabelRect(shown[i]);
            QVERIFY(label.width() > 0);
            QVERIFY2(view.contains(label), qPrintable(QStringLiteral("row %1").arg(shown[i])));
        }
        QVERIFY(shown.back() + step > 501);  // the subset runs to the end
    }
};

QTEST_MAIN(ChartTest)
#include "ChartTest.moc"
