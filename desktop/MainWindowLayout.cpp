// How the main window sizes itself: at its default size every control stands
// where it was drawn; a larger window gives the extra room to the chart and
// widens the strip's counts, a smaller one takes it from the chart down to a
// least height, and below that the window scrolls. At start it opens fully
// on the screen's free area.

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <algorithm>

#include "desktop/FramedFit.h"
#include "desktop/MainWindow.h"
#include "desktop/TextFit.h"
#include "desktop/Geometry.h"
#include "desktop/WindowPlacement.h"

namespace orbilog {

namespace {

// The client area as drawn, and the least height of the chart's frame.
const QSize DefaultClient = Twips(0, 0, 11865, 10425).size();
const int LeastFrameHeight = Twips(0, 0, 0, 2415).height();
const int DrawnFrameHeight = Twips(0, 0, 0, 4215).height();

QRect Grown(const QRect& drawn, int left, int top, int width, int height) {
    return drawn.adjusted(left, top, left + width, top + height);
}

}  // namespace

void MainWindow::BuildLayout() {
    client_->setMinimumSize(DefaultClient.width(), DefaultClient.height() - (DrawnFrameHeight - LeastFrameHeight));
    client_->installEventFilter(this);

    // Below the client's least size the window scrolls, so that every control
    // stays reachable on a small screen.
    ClientScroll = new QScrollArea(this);
    ClientScroll->setObjectName(QStringLiteral("MainWindowScroll"));
    ClientScroll->setFrameShape(QFrame::NoFrame);
    ClientScroll->setFocusPolicy(Qt::NoFocus);  // the keys belong to the controls
    ClientScroll->setWidgetResizable(true);
    ClientScroll->setWidget(client_);
    ClientScroll->viewport()->setAutoFillBackground(false);
    client_->setAutoFillBackground(false);
    setCentralWidget(ClientScroll);

    setMinimumSize(320, 240);
    resize(DefaultSize());
    client_->resize(DefaultClient);  // until the window is first laid out
    PlaceControls(DefaultClient);
}

QSize MainWindow::DefaultSize() const { return DefaultClient + QSize(0, menuBar()->sizeHint().height()); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) PlaceControls(client_->size());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::PlaceControls(const QSize& client) {
    const int wider = std::max(0, client.width() - DefaultClient.width());
    const int taller = client.height() - DefaultClient.height();

    TopLine->setGeometry(Twips(0, 0, 11880, TwipsPerPixel).adjusted(0, 0, wider, 0));
    StripLine->setGeometry(Twips(0, 480, 11880, TwipsPerPixel).adjusted(0, 0, wider, 0));

    // The three counts share the extra width; the date and times keep theirs.
    const int share = wider / 3;
    RowCountsBox->setGeometry(Grown(Twips(6240, 120, 1815, 285), 0, 0, share, 0));
    ValueCountsBox->setGeometry(Grown(Twips(8280, 120, 2055, 285), share, 0, share, 0));
    FrameCountBox->setGeometry(Grown(Twips(10560, 120, 1095, 285), 2 * share, 0, wider - 2 * share, 0));
    for (QLineEdit* counts : {RowCountsBox, ValueCountsBox, FrameCountBox}) FitBoxText(counts, counts->text());

    // The chart takes what is left; the path and Exit stay under it.
    ChartFrame->setGeometry(Grown(Twips(120, 5640, 11655, 4215), 0, 0, wider, taller));
    chart_->setGeometry(Grown(Twips(120, 240, 11415, 3855), 0, 0, wider, taller));
    PathBox->setGeometry(Grown(Twips(120, 9960, 9735, 285), 0, taller, wider, 0));
    if (FollowingLabel != nullptr) FollowingLabel->setGeometry(Twips(9915, 9975, 840, 255).translated(wider, taller));
    ExitButton->setGeometry(Twips(10800, 9960, 975, 375).translated(wider, taller));
}

// The counts narrow as far as the other boxes do: the counts of a full pass
// need about 85 % of the plain width at the default size, the widest counts
// 77 %. What still does not fit (a large font) shows in full as the tooltip.
void MainWindow::FitBoxText(QLineEdit* box, const QString& text) {
    FitFontToWidth(box, text, TextWidth(box));
    const bool counts = box == RowCountsBox || box == ValueCountsBox || box == FrameCountBox;
    if (!counts) return;
    const bool whole = QFontMetricsF(box->font()).horizontalAdvance(text) <= TextWidth(box);
    box->setToolTip(whole ? QString() : text);
}

// "Orbilog — pass.raw" while a log is open, else "Orbilog".
void MainWindow::ShowLogInTitle(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Orbilog") : QStringLiteral("Orbilog \u2014 ") + name);
}

void MainWindow::CentreOnScreen() {
    if (const QScreen* place = screen()) PlaceInMiddle(*this, DefaultSize(), place->availableGeometry());
}

void MainWindow::PlaceAtStart() {
    ensurePolished();
    resize(DefaultSize());
    QSettings settings;
    if (!RestoreWindowPosition(*this, settings)) CentreOnScreen();
    FitWhenFramed(*this, DefaultSize());
}

}  // namespace orbilog
