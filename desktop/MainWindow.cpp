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

Form1::Form1(TelemetryStore& store, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      fields_(*this),
      commonDialog1_(std::make_unique<QtCommonDialog1>(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orbilog"));
    setWindowIcon(OrbilogIcon());
    setAcceptDrops(true);
    warn_ = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    BuildControls();
    BuildMenu();
    BuildFollow();
    BuildChartMenu();
    BuildLayout();
    Form1_Load();
}

// The status and Info windows have no owner; what is still open goes with the
// main window.
Form1::~Form1() {
    delete history_.data();
    delete form3_.data();
    delete form2_.data();
}

void Form1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1Client"));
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
    Label4[0] = label(Indexed("Label4", 0), QStringLiteral("Date:"), Twips(120, 120, 495, 255));
    Text3[0] = stripBox(Indexed("Text3", 0), Twips(600, 120, 1215, 285), true);
    Label4[1] = label(Indexed("Label4", 1), QStringLiteral("first frame:"), Twips(2160, 120, 735, 255));
    Text3[1] = stripBox(Indexed("Text3", 1), Twips(3000, 120, 975, 285), true);
    Label4[2] = label(Indexed("Label4", 2), QStringLiteral("last frame:"), Twips(4200, 120, 735, 255));
    Text3[2] = stripBox(Indexed("Text3", 2), Twips(5040, 120, 975, 285), true);
    Text3[3] = stripBox(Indexed("Text3", 3), Twips(6240, 120, 1815, 285), false);
    Text3[4] = stripBox(Indexed("Text3", 4), Twips(8280, 120, 2055, 285), false);
    Text2 = stripBox(QStringLiteral("Text2"), Twips(10560, 120, 1095, 285), false);

    // The two lines across the window.
    auto line = [client](const QString& name, int top) {
        auto* control = new QFrame(client);
        control->setObjectName(name);
        control->setFrameShape(QFrame::HLine);
        control->setFrameShadow(QFrame::Plain);
        control->setGeometry(Twips(0, top, 11880, TwipsPerPixel));
        return control;
    };
    Line1 = line(QStringLiteral("Line1"), 0);
    Line2 = line(QStringLiteral("Line2"), 480);

    // The channel grid, with one exclusive group of option buttons of which
    // none is chosen at first.
    option1Group_ = new QButtonGroup(this);
    option1Group_->setExclusive(true);
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const int left = GridColumnWidth * (ch / 20);
        const int top = GridTop + GridRowHeight * (ch % 20);
        auto* option = new QRadioButton(client);
        option->setObjectName(Indexed("Option1", ch));
        option->setGeometry(Twips(120 + left, top, 255, 255));
        option1Group_->addButton(option, ch);
        Option1[ch] = option;
        Label1[ch] = label(Indexed("Label1", ch), QString(), Twips(360 + left, top, 1935, 255));
        Text1[ch] = box(Indexed("Text1", ch), Twips(2400 + left, top, 735, 285));
        Label2[ch] = label(Indexed("Label2", ch), QString(), Twips(3240 + left, top, 375, 255));
    }
    // Choosing a channel hands the keyboard to its chart, so that its keys
    // act at once.
    connect(option1Group_, &QButtonGroup::idClicked, this, [this](int id) {
        Option1_Click(static_cast<std::int16_t>(id));
        chart_->setFocus(Qt::OtherFocusReason);
    });

    // The chart in its captioned frame.
    Frame1 = new QGroupBox(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(caption);
    Frame1->setGeometry(Twips(120, 5640, 11655, 4215));
    chart_ = new QtMSChart1(Frame1);
    chart_->setObjectName(QStringLiteral("MSChart1"));
    chart_->setFont(standard);
    chart_->setGeometry(Twips(120, 240, 11415, 3855));

    // The path of the log and the Exit button.
    Text4 = box(QStringLiteral("Text4"), Twips(120, 9960, 9735, 285));
    Text4->setFrame(false);
    Text4->setPalette(strip);
    CommandExit = new QPushButton(QStringLiteral("Exit"), client);
    CommandExit->setObjectName(QStringLiteral("CommandExit"));
    CommandExit->setFont(bold);
    CommandExit->setGeometry(Twips(10800, 9960, 975, 375));
    connect(CommandExit, &QPushButton::clicked, this, [this] { CommandExit_Click(); });

    // The tab order starts at the time of the first frame, where the focus
    // rests when the window opens.
    // The channel buttons and the chart stand side by side in it: Tab leads
    // from the grid to the chart and back.
    QList<QWidget*> order{Text3[1], Text3[2], Text3[0], Text3[3], Text3[4], Text2};
    for (QLineEdit* value : Text1) order.append(value);
    for (QRadioButton* option : Option1) order.append(option);
    order.append({chart_, Text4, CommandExit});
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    Text3[1]->setFocus();
}

void Form1::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);  // the menu bar belongs to the window's layout

    // File: Open, the recent logs, Exit.
    MnuFile = bar->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    MenuFileOpen = MnuFile->addAction(QStringLiteral("&Open"));
    MenuFileOpen->setObjectName(QStringLiteral("MenuFileOpen"));
    MenuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The history: an archive of every pass, and adding logs to one.
    MenuFileOpenArchive = MnuFile->addAction(QStringLiteral("Open &Archive…"));
    MenuFileOpenArchive->setObjectName(QStringLiteral("MenuFileOpenArchive"));
    MenuFileAddLogs = MnuFile->addAction(QStringLiteral("Add &Logs to Archive…"));
    MenuFileAddLogs->setObjectName(QStringLiteral("MenuFileAddLogs"));
    connect(MenuFileOpenArchive, &QAction::triggered, this, [this] { MenuFileOpenArchive_Click(); });
    connect(MenuFileAddLogs, &QAction::triggered, this, [this] { MenuFileAddLogs_Click(); });
    recentSeparator_ = MnuFile->addSeparator();
    for (int i = 0; i < RecentLogs::Capacity; ++i) {
        QAction* entry = MnuFile->addAction(QString());
        entry->setObjectName(Indexed("MenuFileRecent", i));
        connect(entry, &QAction::triggered, this, [this, i] { MenuFileRecent_Click(i); });
        MenuFileRecent[static_cast<std::size_t>(i)] = entry;
    }
    MnuFile->addSeparator();
    MenuFileExit = MnuFile->addAction(QStringLiteral("E&xit"));
    MenuFileExit->setObjectName(QStringLiteral("MenuFileExit"));
    MenuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Two entries of the bar itself that act on a click.
    FormDigital = bar->addAction(QStringLiteral("&Digital Status"));
    FormDigital->setObjectName(QStringLiteral("FormDigital"));
    MenuInfo = bar->addAction(QStringLiteral("&Info"));
    MenuInfo->setObjectName(QStringLiteral("MenuInfo"));
    MenuInfo->setShortcut(QKeySequence(Qt::Key_F1));

    connect(MenuFileOpen, &QAction::triggered, this, [this] { MenuFileOpen_Click(); });
    connect(MenuFileExit, &QAction::triggered, this, [this] { MenuFileExit_Click(); });
    connect(FormDigital, &QAction::triggered, this, [this] { FormDigital_Click(); });
    connect(MenuInfo, &QAction::triggered, this, [this] { MenuInfo_Click(); });
    UpdateRecentMenu();
}

void Form1::Form1_Load() {
    FormDigital->setVisible(false);
    ResetTelemetry(store_);
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const ChannelInfo& info = store_.ChannelTable[static_cast<std::size_t>(ch)];
        Label1[ch]->setText(QString::fromStdString(info.Name));
        Label2[ch]->setText(QString::fromStdString(info.Unit));
        FitFontToWidth(Label1[ch], Label1[ch]->text(), TextWidth(Label1[ch]));
        Option1[ch]->setAccessibleName(Label1[ch]->text());
    }
}

void Form1::SetCommonDialog1(std::unique_ptr<CommonDialog1> dialog) { commonDialog1_ = std::move(dialog); }

void Form1::SetWarningSink(WarningSink sink) { warn_ = std::move(sink); }

// The Digital Status and Info windows hang on these two entries.
Form3* Form1::StatusWindow() const { return form3_.data(); }

Form2* Form1::InfoWindow() const { return form2_.data(); }

void Form1::FormDigital_Click() { ShowOnce(form3_, this)->FillStatusLines(store_); }

void Form1::RefreshStatusWindow() {
    if (form3_) form3_->FillStatusLines(store_);
}

void Form1::MenuInfo_Click() { ShowOnce(form2_, this); }

void Form1::MenuFileExit_Click() { close(); }

void Form1::CommandExit_Click() { close(); }

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    EndProgram();
}

// Ends the program at once, with every window of it; nothing is asked. Only
// where the main window stands is kept for the next run.
void Form1::EndProgram() {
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
