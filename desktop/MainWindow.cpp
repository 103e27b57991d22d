// The main window: its controls, its menu bar, its Load event and the ways
// the program ends.

#include "desktop/MainWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include "desktop/InfoWindow.h"
#include "desktop/StatusWindow.h"
#include "desktop/HistoryWindow.h"
#include "desktop/TextFit.h"
#include "desktop/Geometry.h"
#include "desktop/WindowPlacement.h"
#include "desktop/charts/ChartMenu.h"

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

// The grid: three columns of twenty channels, 240 twips from row to row.
constexpr int GridTop = 600;
constexpr int GridRowHeight = 240;
constexpr int GridColumnWidth = 4080;

}  // namespace

MainWindow::MainWindow(TelemetryStore& store, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      fields_(*this),
      dialogs_(std::make_unique<QtFileDialogs>()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Orbilog"));
    setWindowIcon(OrbilogIcon());
    setAcceptDrops(true);
    // Titled by the program: the window's title names the log open, which a
    // warning need not be about.
    warn_ = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Orbilog"), text); };

    BuildControls();
    BuildMenu();
    BuildFollow();
    BuildRecordingActions();
    BuildListen();
    BuildChartMenu();
    BuildLayout();
    OnLoad();
}

// The status and Info windows have no owner; what is still open goes with the
// main window.
QLineEdit* MainWindow::FieldBox(FieldId field) const {
    switch (field.Kind) {
        case FieldKind::ValueBox:
            return field.Index >= 0 && field.Index < AnalogChannels ? ValueBoxes[static_cast<std::size_t>(field.Index)]
                                                                    : nullptr;
        case FieldKind::FrameCount: return FrameCountBox;
        case FieldKind::Date: return DateBox;
        case FieldKind::FirstTime: return FirstTimeBox;
        case FieldKind::LastTime: return LastTimeBox;
        case FieldKind::RowCounts: return RowCountsBox;
        case FieldKind::ValueCounts: return ValueCountsBox;
        case FieldKind::LogPath: return PathBox;
    }
    return nullptr;
}

MainWindow::~MainWindow() {
    delete history_.data();
    delete statusWindow_.data();
    delete infoWindow_.data();
}

void MainWindow::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("MainWindowClient"));
    client_ = client;

    // The standard font of the window, and the bold and caption fonts that
    // some controls name, all in the platform's sans-serif face.
    QFont standard = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    standard.setPointSizeF(8.25);
    client->setFont(standard);
    QFont bold = standard;
    bold.setBold(true);
    QFont caption = standard;
    caption.setPointSizeF(9.75);
    caption.setBold(true);

    // The strip's boxes stand on a light neutral grey; the counts show in a
    // muted colour, that of an inactive selection.
    QPalette strip = client->palette();
    strip.setColor(QPalette::Base, strip.color(QPalette::Midlight));
    QPalette counts = strip;
    counts.setColor(QPalette::Text, strip.color(QPalette::Inactive, QPalette::Highlight));

    auto label = [client](const QString& name, const QString& text, const QRect& place) {
        auto* control = new QLabel(text, client);
        control->setObjectName(name);
        control->setTextFormat(Qt::PlainText);
        control->setGeometry(place);
        FitFontToWidth(control, text, TextWidth(control));
        return control;
    };
    auto box = [client](const QString& name, const QRect& place) {
        auto* control = new QLineEdit(client);
        control->setObjectName(name);
        control->setReadOnly(true);
        control->setGeometry(place);
        return control;
    };
    auto stripBox = [&](const QString& name, const QRect& place, bool bordered) {
        QLineEdit* control = box(name, place);
        control->setFrame(bordered);
        control->setFont(bordered ? bold : standard);
        control->setPalette(bordered ? strip : counts);
        return control;
    };

    // The top strip.
    StripCaptions[0] = label(Indexed("StripCaption", 0), QStringLiteral("Date:"), Twips(120, 120, 495, 255));
    DateBox = stripBox(QStringLiteral("DateBox"), Twips(600, 120, 1215, 285), true);
    StripCaptions[1] = label(Indexed("StripCaption", 1), QStringLiteral("first frame:"), Twips(2160, 120, 735, 255));
    FirstTimeBox = stripBox(QStringLiteral("FirstTimeBox"), Twips(3000, 120, 975, 285), true);
    StripCaptions[2] = label(Indexed("StripCaption", 2), QStringLiteral("last frame:"), Twips(4200, 120, 735, 255));
    LastTimeBox = stripBox(QStringLiteral("LastTimeBox"), Twips(5040, 120, 975, 285), true);
    RowCountsBox = stripBox(QStringLiteral("RowCountsBox"), Twips(6240, 120, 1815, 285), false);
    ValueCountsBox = stripBox(QStringLiteral("ValueCountsBox"), Twips(8280, 120, 2055, 285), false);
    FrameCountBox = stripBox(QStringLiteral("FrameCountBox"), Twips(10560, 120, 1095, 285), false);

    // The two lines across the window.
    auto line = [client](const QString& name, int top) {
        auto* control = new QFrame(client);
        control->setObjectName(name);
        control->setFrameShape(QFrame::HLine);
        control->setFrameShadow(QFrame::Plain);
        control->setGeometry(Twips(0, top, 11880, TwipsPerPixel));
        return control;
    };
    TopLine = line(QStringLiteral("TopLine"), 0);
    StripLine = line(QStringLiteral("StripLine"), 480);

    // The channel grid, with one exclusive group of option buttons of which
    // none is chosen at first.
    channelGroup_ = new QButtonGroup(this);
    channelGroup_->setExclusive(true);
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const int left = GridColumnWidth * (ch / 20);
        const int top = GridTop + GridRowHeight * (ch % 20);
        auto* option = new QRadioButton(client);
        option->setObjectName(Indexed("ChannelButton", ch));
        option->setGeometry(Twips(120 + left, top, 255, 255));
        channelGroup_->addButton(option, ch);
        ChannelButtons[ch] = option;
        ChannelNames[ch] = label(Indexed("ChannelName", ch), QString(), Twips(360 + left, top, 1935, 255));
        ValueBoxes[ch] = box(Indexed("ValueBox", ch), Twips(2400 + left, top, 735, 285));
        UnitLabels[ch] = label(Indexed("UnitLabel", ch), QString(), Twips(3240 + left, top, 375, 255));
    }
    // Choosing a channel hands the keyboard to its chart, so that its keys
    // act at once.
    connect(channelGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        OnChannelChosen(static_cast<std::int16_t>(id));
        chart_->setFocus(Qt::OtherFocusReason);
    });

    // The chart in its captioned frame.
    ChartFrame = new QGroupBox(client);
    ChartFrame->setObjectName(QStringLiteral("ChartFrame"));
    ChartFrame->setFont(caption);
    ChartFrame->setGeometry(Twips(120, 5640, 11655, 4215));
    chart_ = new ChannelChart(ChartFrame);
    chart_->setObjectName(QStringLiteral("ChannelChart"));
    chart_->setFont(standard);
    chart_->setGeometry(Twips(120, 240, 11415, 3855));

    // The path of the log and the Exit button.
    PathBox = box(QStringLiteral("PathBox"), Twips(120, 9960, 9735, 285));
    PathBox->setFrame(false);
    PathBox->setPalette(strip);
    ExitButton = new QPushButton(QStringLiteral("Exit"), client);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setFont(bold);
    ExitButton->setGeometry(Twips(10800, 9960, 975, 375));
    connect(ExitButton, &QPushButton::clicked, this, [this] { OnExitButton(); });

    // The tab order starts at the time of the first frame, where the focus
    // rests when the window opens.
    // The channel buttons and the chart stand side by side in it: Tab leads
    // from the grid to the chart and back.
    QList<QWidget*> order{FirstTimeBox, LastTimeBox, DateBox, RowCountsBox, ValueCountsBox, FrameCountBox};
    for (QLineEdit* value : ValueBoxes) order.append(value);
    for (QRadioButton* option : ChannelButtons) order.append(option);
    order.append({chart_, PathBox, ExitButton});
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    FirstTimeBox->setFocus();
}

void MainWindow::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);  // the menu bar belongs to the window's layout

    // File: Open, the recent logs, Exit.
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    OpenAction = FileMenu->addAction(QStringLiteral("&Open"));
    OpenAction->setObjectName(QStringLiteral("OpenAction"));
    OpenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The history: an archive of every pass, and adding logs to one.
    OpenArchiveAction = FileMenu->addAction(QStringLiteral("Open &Archive…"));
    OpenArchiveAction->setObjectName(QStringLiteral("OpenArchiveAction"));
    AddLogsAction = FileMenu->addAction(QStringLiteral("Add &Logs to Archive…"));
    AddLogsAction->setObjectName(QStringLiteral("AddLogsAction"));
    connect(OpenArchiveAction, &QAction::triggered, this, [this] { OnOpenArchive(); });
    connect(AddLogsAction, &QAction::triggered, this, [this] { OnAddLogs(); });
    recentSeparator_ = FileMenu->addSeparator();
    for (int i = 0; i < RecentLogs::Capacity; ++i) {
        QAction* entry = FileMenu->addAction(QString());
        entry->setObjectName(Indexed("RecentAction", i));
        connect(entry, &QAction::triggered, this, [this, i] { OnRecent(i); });
        RecentActions[static_cast<std::size_t>(i)] = entry;
    }
    FileMenu->addSeparator();
    ExitAction = FileMenu->addAction(QStringLiteral("E&xit"));
    ExitAction->setObjectName(QStringLiteral("ExitAction"));
    ExitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Two entries of the bar itself that act on a click.
    DigitalStatusAction = bar->addAction(QStringLiteral("&Digital Status"));
    DigitalStatusAction->setObjectName(QStringLiteral("DigitalStatusAction"));
    InfoAction = bar->addAction(QStringLiteral("&Info"));
    InfoAction->setObjectName(QStringLiteral("InfoAction"));
    InfoAction->setShortcut(QKeySequence(Qt::Key_F1));

    connect(OpenAction, &QAction::triggered, this, [this] { OnOpen(); });
    connect(ExitAction, &QAction::triggered, this, [this] { OnExit(); });
    connect(DigitalStatusAction, &QAction::triggered, this, [this] { OnDigitalStatus(); });
    connect(InfoAction, &QAction::triggered, this, [this] { OnInfo(); });
    UpdateRecentMenu();
}

void MainWindow::OnLoad() {
    DigitalStatusAction->setVisible(false);
    ResetTelemetry(store_);
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const ChannelInfo& info = store_.ChannelTable[static_cast<std::size_t>(ch)];
        ChannelNames[ch]->setText(QString::fromStdString(info.Name));
        UnitLabels[ch]->setText(QString::fromStdString(info.Unit));
        FitFontToWidth(ChannelNames[ch], ChannelNames[ch]->text(), TextWidth(ChannelNames[ch]));
        ChannelButtons[ch]->setAccessibleName(ChannelNames[ch]->text());
    }
}

void MainWindow::SetFileDialogs(std::unique_ptr<FileDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
    chartMenu_->SetFileDialogs(*dialogs_);
    if (history_) history_->SetFileDialogs(*dialogs_);
}

void MainWindow::SetWarningSink(WarningSink sink) { warn_ = std::move(sink); }

// The Digital Status and Info windows hang on these two entries.
StatusWindow* MainWindow::ShownStatusWindow() const { return statusWindow_.data(); }

InfoWindow* MainWindow::ShownInfoWindow() const { return infoWindow_.data(); }

void MainWindow::OnDigitalStatus() { ShowOnce(statusWindow_, this)->FillStatusLines(store_); }

void MainWindow::RefreshStatusWindow() {
    if (statusWindow_) statusWindow_->FillStatusLines(store_);
}

void MainWindow::OnInfo() { ShowOnce(infoWindow_, this); }

void MainWindow::OnExit() { close(); }

void MainWindow::OnExitButton() { close(); }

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
