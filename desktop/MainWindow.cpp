// The main window: its parts wired together, its menu bar, its place on the
// screen and the ways the program ends.

#include "desktop/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include "desktop/ArchiveActions.h"
#include "desktop/FramedFit.h"
#include "desktop/InfoWindow.h"
#include "desktop/Listening.h"
#include "desktop/LogFollowing.h"
#include "desktop/LogOpening.h"
#include "desktop/LogView.h"
#include "desktop/StatusWindow.h"
#include "desktop/WindowPlacement.h"

namespace orbilog {

namespace {

QIcon OrbilogIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 256}) icon.addFile(QStringLiteral(":/orbilog/orbilog-%1.png").arg(size));
    return icon;
}

// Places a window that has no owner centred over the main window, kept
// inside the free area of the screen, made smaller when it is larger.
void PlaceOver(QWidget* window, const QWidget* over) {
    QRect area(QPoint(), window->size());
    area.moveCenter(over->frameGeometry().center());
    window->move(area.topLeft());
    if (const QScreen* screen = over->screen()) FitWindowInto(*window, screen->availableGeometry());
}

// Shows a window that exists at most once: created, without owner, when it is
// not open, else brought to the front.
template <typename Window>
Window* ShowOnce(QPointer<Window>& window, const QWidget* over) {
    if (!window) {
        window = new Window();
        PlaceOver(window, over);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace

MainWindow::MainWindow(TelemetryStore& store, QWidget* parent)
    : QMainWindow(parent), store_(store), dialogs_(std::make_unique<QtFileDialogs>()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Orbilog"));
    setWindowIcon(OrbilogIcon());
    services_.Dialogs = dialogs_.get();
    // Titled by the program: the window's title names the log open, which a
    // warning need not be about.
    services_.Warn = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Orbilog"), text); };

    // The view first: the other parts show what they read in it.
    view_ = new LogView(store_, *services_.Dialogs, [this](const QString& text) { services_.Warning(text); }, this);
    fields_ = std::make_unique<MainWindowFields>(*view_);
    following_ = new LogFollowing(store_, *fields_, *view_, services_, this);
    opening_ = new LogOpening(store_, *fields_, *view_, *following_, services_, this);
    archive_ = new ArchiveActions(store_, *fields_, *view_, *opening_, services_, this);
    listening_ = new Listening(store_, *opening_, *following_, services_, this);

    connect(view_->ExitButton, &QPushButton::clicked, this, &QWidget::close);
    // What a log brings in, the chart of the chosen channel and an open
    // status window follow.
    connect(opening_, &LogOpening::LogShown, this, [this] {
        DigitalStatusAction->setVisible(true);
        RefreshStatusWindow();
    });
    connect(following_, &LogFollowing::Appended, this, [this] {
        view_->RedrawChosenChannel();
        RefreshStatusWindow();
    });

    BuildMenu();
    BuildLayout();
    ResetTelemetry(store_);
    view_->ShowChannelTable();
    // The focus rests at the time of the first frame when the window opens.
    view_->FirstTimeBox->setFocus();
}

// The status and Info windows have no owner; what is still open goes with the
// main window.
MainWindow::~MainWindow() {
    delete statusWindow_.data();
    delete infoWindow_.data();
}

void MainWindow::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);  // the menu bar belongs to the window's layout

    // File: Open, the archive's entries, Follow, Save Decoded Log, Listen,
    // the recent logs, Exit.
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileMenu->addActions({opening_->OpenAction, archive_->OpenArchiveAction, archive_->AddLogsAction,
                          following_->FollowAction, opening_->SaveDecodedAction, listening_->ListenAction,
                          opening_->RecentSeparator});
    for (QAction* entry : opening_->RecentActions) FileMenu->addAction(entry);
    FileMenu->addSeparator();
    ExitAction = FileMenu->addAction(QStringLiteral("E&xit"));
    ExitAction->setObjectName(QStringLiteral("ExitAction"));
    ExitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);

    // Two entries of the bar itself that act on a click; Digital Status
    // shows once a log has been asked for.
    DigitalStatusAction = bar->addAction(QStringLiteral("&Digital Status"));
    DigitalStatusAction->setObjectName(QStringLiteral("DigitalStatusAction"));
    DigitalStatusAction->setVisible(false);
    InfoAction = bar->addAction(QStringLiteral("&Info"));
    InfoAction->setObjectName(QStringLiteral("InfoAction"));
    InfoAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(DigitalStatusAction, &QAction::triggered, this, [this] { OnDigitalStatus(); });
    connect(InfoAction, &QAction::triggered, this, [this] { OnInfo(); });
}

// Below the view's least size the window scrolls, so that every control
// stays reachable on a small screen.
void MainWindow::BuildLayout() {
    ClientScroll = new QScrollArea(this);
    ClientScroll->setObjectName(QStringLiteral("MainWindowScroll"));
    ClientScroll->setFrameShape(QFrame::NoFrame);
    ClientScroll->setFocusPolicy(Qt::NoFocus);  // the keys belong to the controls
    ClientScroll->setWidgetResizable(true);
    ClientScroll->setWidget(view_);
    ClientScroll->viewport()->setAutoFillBackground(false);
    view_->setAutoFillBackground(false);
    setCentralWidget(ClientScroll);

    setMinimumSize(320, 240);
    resize(DefaultSize());
    view_->resize(LogView::DefaultSize());  // until the window is first laid out
}

QSize MainWindow::DefaultSize() const { return LogView::DefaultSize() + QSize(0, menuBar()->sizeHint().height()); }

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

void MainWindow::SetFileDialogs(std::unique_ptr<FileDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
    services_.Dialogs = dialogs_.get();
    view_->SetFileDialogs(*dialogs_);
    archive_->SetFileDialogs(*dialogs_);
}

void MainWindow::SetWarningSink(WindowServices::WarningSink sink) { services_.Warn = std::move(sink); }

// The Digital Status and Info windows hang on these two entries.
StatusWindow* MainWindow::ShownStatusWindow() const { return statusWindow_.data(); }

InfoWindow* MainWindow::ShownInfoWindow() const { return infoWindow_.data(); }

void MainWindow::OnDigitalStatus() { ShowOnce(statusWindow_, this)->FillStatusLines(store_); }

void MainWindow::RefreshStatusWindow() {
    if (statusWindow_) statusWindow_->FillStatusLines(store_);
}

void MainWindow::OnInfo() { ShowOnce(infoWindow_, this); }

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    EndProgram();
}

// Ends the program at once, with every window of it; nothing is asked. Only
// where the main window stands is kept for the next run.
void MainWindow::EndProgram() {
    if (ending_) return;
    ending_ = true;
    if (isVisible()) {
        QSettings settings;
        SaveWindowPosition(*this, settings);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) window->close();
    }
    QCoreApplication::quit();
}

}  // namespace orbilog
