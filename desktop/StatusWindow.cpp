// The digital status window.

#include "desktop/StatusWindow.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "desktop/Geometry.h"

namespace orbilog {

namespace {

// Points 0 to 47 fill the left column and 48 onwards the right. For point 50, the column is 1, at
// x 4800, and the row is 2, at y 720 + 2 × 240 = 1200.
constexpr int PointsPerColumn = 48;
constexpr int LinesTop = 720;
constexpr int LineStep = 240;

}  // namespace

StatusWindow::StatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("StatusWindow"));
    setWindowTitle(QStringLiteral("Form3"));
    // close() deletes the window, so no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Sizable, with minimise and maximise boxes. The controls have fixed
    // places on a page that scrolls when the window is smaller than it, so
    // that every point and Close stay reachable on a small screen.
    const QSize page = Twips(0, 0, 10590, 12450).size();
    resize(page);
    // Page has no parent until setWidget moves it into the scroll area.
    Page = new QWidget;
    Page->setObjectName(QStringLiteral("StatusWindowPage"));
    // A fixed page size makes the scroll area show scroll bars instead of squeezing the controls.
    Page->setFixedSize(page);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("StatusWindowScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(Page);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    Heading = new QLabel(QStringLiteral("UO-11  Digital Status Channel"), Page);
    Heading->setObjectName(QStringLiteral("UnitLabel"));
    Heading->setGeometry(Twips(240, 120, 6975, 495));
    SetFont(Heading, 18, true);

    for (int i = 0; i < StatusPointCount; ++i) {
        const int column = i / PointsPerColumn;
        const int row = i % PointsPerColumn;
        // The placeholder text stays until FillStatusLines sets every point's text from the store.
        auto* label = new QLabel(QStringLiteral("ChannelName"), Page);
        label->setObjectName(Indexed("ChannelName", i));
        label->setGeometry(Twips(column == 0 ? 240 : 4800, LinesTop + LineStep * row, 4335, 255));
        PointLabels[static_cast<std::size_t>(i)] = label;
    }

    CloseButton = new QPushButton(QStringLiteral("Close"), Page);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(Twips(9360, 11880, 975, 375));
    SetFont(CloseButton, 8.25, true);
    connect(CloseButton, &QPushButton::clicked, this, [this] { OnClose(); });
    // Escape closes the window just as the Close button does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this] { OnClose(); });
}

// Every label exists from the constructor on, so this can run at any time after construction and
// overwrites all of them.
void StatusWindow::FillStatusLines(const TelemetryStore& store) {
    for (int i = 0; i < StatusPointCount; ++i)
        PointLabels[static_cast<std::size_t>(i)]->setText(QString::fromStdString(StatusPointShownText(store, i)));
}

void StatusWindow::OnClose() { close(); }

}  // namespace orbilog
