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

constexpr int PointsPerColumn = 48;
constexpr int LinesTop = 720;
constexpr int LineStep = 240;

}  // namespace

Form3::Form3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Sizable, with minimise and maximise boxes. The controls have fixed
    // places on a page that scrolls when the window is smaller than it, so
    // that every point and Close stay reachable on a small screen.
    const QSize page = Twips(0, 0, 10590, 12450).size();
    resize(page);
    Page = new QWidget;
    Page->setObjectName(QStringLiteral("Form3Page"));
    Page->setFixedSize(page);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Form3Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(Page);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    Label2 = new QLabel(QStringLiteral("UO-11  Digital Status Channel"), Page);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Twips(240, 120, 6975, 495));
    SetFont(Label2, 18, true);

    for (int i = 0; i < StatusPointCount; ++i) {
        const int column = i / PointsPerColumn;
        const int row = i % PointsPerColumn;
        auto* label = new QLabel(QStringLiteral("Label1"), Page);
        label->setObjectName(Indexed("Label1", i));
        label->setGeometry(Twips(column == 0 ? 240 : 4800, LinesTop + LineStep * row, 4335, 255));
        Label1[static_cast<std::size_t>(i)] = label;
    }

    Command1 = new QPushButton(QStringLiteral("Close"), Page);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips(9360, 11880, 975, 375));
    SetFont(Command1, 8.25, true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this] { Command1_Click(); });
}

void Form3::FillStatusLines(const TelemetryStore& store) {
    for (int i = 0; i < StatusPointCount; ++i)
        Label1[static_cast<std::size_t>(i)]->setText(QString::fromStdString(StatusPointShownText(store, i)));
}

void Form3::Command1_Click() { close(); }

}  // namespace orbilog
