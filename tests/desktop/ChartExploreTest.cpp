// Exploring the chart: zooming and panning with mouse and keys, what a
// refill does to the zoom, the labels at any zoom and the keyboard marker.

#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include "desktop/charts/ChartMenu.h"
#include "desktop/MainWindow.h"
#include "WindowTestSupport.h"

using namespace orbilog;
using namespace orbilog::test;

namespace {

struct Window : TestWindow {
    QTemporaryDir Folder;

    Window() {
        FailOnWarnings();
        Show();
    }
    // A log of count frames, 10 s apart from 10:00:00, channel 0 rising.
    void OpenFrames(int count) { Open(WriteLog(Folder, QStringLiteral("log%1.raw").arg(count), RisingLog(count, 10))); }
    QWidget* Plot() { return Chart().viewport(); }
    QPair<int, int> Shown() { return {Chart().FirstVisibleRow(), Chart().LastVisibleRow()}; }
    QPoint At(int row) { return QPoint(qRound(Chart().RowPosition(row).x()), Plot()->height() / 2); }
    void Wheel(const QPoint& at, int notches) {
        QWheelEvent event(at, Plot()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Plot(), &event);
    }
    void Drag(Qt::MouseButton button, const QPoint& from, const QPoint& to) {
        QTest::mousePress(Plot(), button, {}, from);
        QTest::mouseMove(Plot(), (from + to) / 2);
        QTest::mouseMove(Plot(), to);
        QTest::mouseRelease(Plot(), button, {}, to);
    }
};

using Range = QPair<int, int>;

// The tooltip shown, null when none is.
QWidget* ShownToolTip() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == u"qtooltip_label" && window->isVisible()) return window;
    return nullptr;
}

}  // namespace

class ChartExploreTest : public QObject {
    Q_OBJECT

private slots:
    // A mouse click on a channel's round button hands the keys to the chart:
    // + zooms, Right moves the marker and not the channel, Tab leads back to
    // the grid and on to the chart, Shift+F10 opens the chart's menu.
    void choosingAChannelHandsTheKeysToTheChart() {
        Window w;
        w.OpenFrames(40);
        QTest::mouseClick(w.Form->View().ChannelButtons[0], Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&w.Chart()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
        QVERIFY(w.Chart().Zoomed());
        QVERIFY(w.Shown().second - w.Shown().first + 1 < 40);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(w.Chart().MarkerRow() > 0);
        QVERIFY(w.Form->View().ChannelButtons[0]->isChecked());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Form->View().ChannelButtons[0]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&w.Chart()));

        QMenu* menu = w.Form->View().ChartContextMenu().Menu();
        QTest::keyClick(&w.Chart(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }

    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void wheelZoomsAroundThePointer() {
        Window w;
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        QCOMPARE(w.Shown(), Range(1, 501));
        QVERIFY(!w.Chart().Zoomed());

        QTest::qWait(50);  // laid out for the filled chart
        const QPoint at = w.At(151);
        w.Wheel(at, 1);
        QVERIFY(w.Chart().Zoomed());
        const Range once = w.Shown();
        QVERIFY2(once.first > 1 && once.second < 501 && once.second - once.first < 420,
                 qPrintable(QStringLiteral("%1 to %2").arg(once.first).arg(once.second)));
        QTest::qWait(20);
        QVERIFY(std::abs(w.Chart().RowPosition(151).x() - at.x()) < 1.5);  // the frame stays under the pointer

        w.Wheel(at, -1);
        QCOMPARE(w.Shown(), Range(1, 501));
        QVERIFY(!w.Chart().Zoomed());

        // Zooming in stops at two frames; zooming out at every frame.
        w.Wheel(at, 40);
        QVERIFY(w.Shown().second - w.Shown().first <= 2);
        QVERIFY(w.Shown().first <= 152 && w.Shown().second >= 150);  // a pixel is most of a frame here
        w.Wheel(at, -60);
        QCOMPARE(w.Shown(), Range(1, 501));
    }

    void dragZoomsAndEveryResetShowsAllFrames_data() {
        QTest::addColumn<QString>("reset");
        QTest::newRow("double click") << "double click";
        QTest::newRow("Home") << "Home";
        QTest::newRow("Reset Zoom") << "Reset Zoom";
    }

    void dragZoomsAndEveryResetShowsAllFrames() {
        QFETCH(QString, reset);
        Window w;
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        const auto [fullLow, fullHigh] = w.Chart().ValueRange();

        w.Drag(Qt::LeftButton, w.At(201), w.At(101));
        QCOMPARE(w.Shown(), Range(101, 201));
        // The value axis follows the frames shown, with room around them.
        const auto [low, high] = w.Chart().ValueRange();
        QVERIFY(low <= w.Chart().Data(101) && high >= w.Chart().Data(201));
        QVERIFY2(high - low < (fullHigh - fullLow) / 2, qPrintable(QStringLiteral("%1 to %2").arg(low).arg(high)));

        // A press without a drag changes nothing.
        QTest::mouseClick(w.Plot(), Qt::LeftButton, {}, w.At(150));
        QCOMPARE(w.Shown(), Range(101, 201));

        if (reset == "double click") {
            QTest::mouseDClick(w.Plot(), Qt::LeftButton, {}, w.At(150));
        } else if (reset == "Home") {
            w.Chart().setFocus();
            QTest::keyClick(&w.Chart(), Qt::Key_Home);
        } else {
            ChartMenu& menu = w.Form->View().ChartContextMenu();
            menu.UpdateEntries();
            QVERIFY(menu.ResetZoom->isEnabled());
            menu.ResetZoom->trigger();
        }
        QCOMPARE(w.Shown(), Range(1, 501));
        QVERIFY(!w.Chart().Zoomed());
        QCOMPARE(w.Chart().ValueRange(), qMakePair(fullLow, fullHigh));
    }

    void otherButtonsPanAndRightClickAsksForTheMenu_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void otherButtonsPanAndRightClickAsksForTheMenu() {
        QFETCH(Qt::MouseButton, button);
        Window w;
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        QSignalSpy menuAsked(&w.Chart(), &ChannelChart::ContextMenuRequested);
        w.Chart().ShowRows(101, 201);

        // Dragging to the left by 50 frames brings later frames in.
        w.Drag(button, w.At(181), w.At(131));
        QCOMPARE(w.Shown(), Range(151, 251));
        // Panning stops at the last frame, keeping the width.
        w.Drag(button, w.At(251), w.At(151));
        w.Drag(button, w.At(251), w.At(151));
        w.Drag(button, w.At(251), w.At(151));
        QCOMPARE(w.Shown(), Range(401, 501));
        QCOMPARE(menuAsked.count(), 0);

        QTest::mouseClick(w.Plot(), button, {}, w.At(450));
        QCOMPARE(menuAsked.count(), button == Qt::RightButton ? 1 : 0);
        QCOMPARE(w.Shown(), Range(401, 501));
        w.Form->View().ChartContextMenu().Menu()->hide();
    }

    void keysZoomAndPan() {
        Window w;
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        w.Chart().setFocus();

        QTest::keyClick(&w.Chart(), Qt::Key_Plus);
        const Range zoomed = w.Shown();
        QVERIFY(w.Chart().Zoomed());
        QVERIFY(zoomed.first > 1 && zoomed.second < 501);
        QTest::keyClick(&w.Chart(), Qt::Key_Right, Qt::ShiftModifier);
        const Range panned = w.Shown();
        QVERIFY(panned.first > zoomed.first);
        QCOMPARE(panned.second - panned.first, zoomed.second - zoomed.first);
        QTest::keyClick(&w.Chart(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(w.Shown(), zoomed);
        QTest::keyClick(&w.Chart(), Qt::Key_Minus);
        QCOMPARE(w.Shown(), Range(1, 501));
    }

    // A refill keeps the frames the user zoomed to while the rows are as many
    // or more, pulls them back inside fewer rows, and a chart that shows every
    // frame goes on doing so.
    void refillsKeepTheZoom() {
        Window w;
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        w.Chart().ShowRows(101, 201);
        w.Choose(1);
        QCOMPARE(w.Shown(), Range(101, 201));
        w.Choose(0);
        QCOMPARE(w.Shown(), Range(101, 201));

        w.OpenFrames(150);
        w.Choose(0);
        QCOMPARE(w.Chart().RowCount(), 150);
        QCOMPARE(w.Shown(), Range(50, 150));

        w.OpenFrames(3);
        w.Choose(0);
        QCOMPARE(w.Shown(), Range(1, 3));
        QVERIFY(!w.Chart().Zoomed());
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        QCOMPARE(w.Shown(), Range(1, 501));
    }

    void labelsNeverOverlapAtAnyZoom_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("every frame") << 1 << 501;
        QTest::newRow("sixty frames") << 1 << 60;
        QTest::newRow("sixteen inside") << 200 << 215;
        QTest::newRow("two at the end") << 500 << 501;
    }

    void labelsNeverOverlapAtAnyZoom() {
        QFETCH(int, first);
        QFETCH(int, last);
        Window w;
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        w.Chart().ShowRows(first, last);
        QCOMPARE(w.Shown(), Range(first, last));

        const QList<int> shown = w.Chart().ShownLabelRows();
        QVERIFY(!shown.isEmpty());
        const int step = shown.size() > 1 ? shown[1] - shown[0] : 1;
        QVERIFY(shown.front() >= first && shown.front() < first + step);  // the labels run from the start
        QVERIFY(shown.back() <= last && shown.back() + step > last);      // to the end
        const QRectF view = w.Plot()->rect();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QRectF label = w.Chart().LabelRect(shown[i]);
            QVERIFY(view.contains(label));
            if (i > 0) {
                QCOMPARE(shown[i] - shown[i - 1], step);
                QVERIFY(!w.Chart().LabelRect(shown[i - 1]).intersects(label));
            }
        }
    }

    // The marker's readout stands by the marker: when the view changes it
    // goes along, or goes away with the marker out of sight.
    void markerReadoutFollowsTheMarker_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inSight");
        QTest::newRow("Home") << "Home" << true;
        QTest::newRow("Shift+Left") << "Shift+Left" << true;
        QTest::newRow("other rows shown") << "rows" << false;
    }

    void markerReadoutFollowsTheMarker() {
        QFETCH(QString, change);
        QFETCH(bool, inSight);
        Window w;
        w.OpenFrames(60);
        w.Choose(0);
        ChannelChart& chart = w.Chart();
        chart.ShowRows(21, 30);
        QTest::mouseClick(w.Plot(), Qt::LeftButton, {}, chart.RowPosition(25).toPoint());
        QCOMPARE(chart.MarkerRow(), 25);
        QTRY_VERIFY(ShownToolTip() != nullptr);
        QCOMPARE(QToolTip::text(), chart.MarkerText());
        const auto marker = [&] { return w.Plot()->mapToGlobal(chart.RowPosition(25).toPoint()); };
        const QPoint offset = ShownToolTip()->pos() - marker();
        const QPoint before = marker();

        if (change == u"Home") QTest::keyClick(&chart, Qt::Key_Home);
        if (change == u"Shift+Left") QTest::keyClick(&chart, Qt::Key_Left, Qt::ShiftModifier);
        if (change == u"rows") chart.ShowRows(41, 50);
        QCOMPARE(chart.MarkerRow(), 25);
        if (!inSight) {
            QTRY_VERIFY(ShownToolTip() == nullptr);
            return;
        }
        QVERIFY(std::abs(marker().x() - before.x()) > 20);  // the marker has moved
        QVERIFY(ShownToolTip() != nullptr);
        QCOMPARE(ShownToolTip()->pos() - marker(), offset);
    }

    void leftAndRightMoveTheMarker() {
        Window w;
        w.Open(WriteLog(w.Folder, QStringLiteral("three.raw"), ThreeFrameLog()));
        w.Choose(2);
        w.Chart().setFocus();
        QCOMPARE(w.Chart().MarkerRow(), 0);

        const QStringList expected{"09:30:12   22.08", "09:30:16   no value", "09:30:20   37.31", "09:30:20   37.31"};
        for (const QString& text : expected) {
            QTest::keyClick(&w.Chart(), Qt::Key_Right);
            QCOMPARE(w.Chart().MarkerText(), text);
            QCOMPARE(w.Chart().accessibleDescription(), text);
        }
        QTest::keyClick(&w.Chart(), Qt::Key_Left);
        QCOMPARE(w.Chart().MarkerRow(), 2);
        QTest::keyClick(&w.Chart(), Qt::Key_Left);
        // Another channel: the marker stays on its frame and reads the new data.
        w.Choose(1);
        QCOMPARE(w.Chart().MarkerRow(), 1);
        QCOMPARE(w.Chart().accessibleDescription(), QStringLiteral("09:30:12   -54.64"));

        // The marker takes the view along when it leaves it.
        w.OpenFrames(FrameCapacity);
        w.Choose(0);
        w.Chart().ShowRows(101, 201);
        QTest::keyClick(&w.Chart(), Qt::Key_Right);  // from row 1 to 2, out of sight
        QCOMPARE(w.Chart().MarkerRow(), 2);
        QCOMPARE(w.Shown(), Range(2, 102));
        QVERIFY(w.Chart().MarkerText().startsWith(QStringLiteral("10:00:10   ")));
        QVERIFY(!w.Chart().MarkerText().endsWith(QStringLiteral("no value")));
    }
};

QTEST_MAIN(ChartExploreTest)
#include "ChartExploreTest.moc"
