// The Info window.

#include "desktop/InfoWindow.h"

#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "desktop/TextFit.h"
#include "desktop/Geometry.h"

namespace orbilog {

namespace {

// The Info window's own icon: a white "i" on a blue disc.
QIcon InfoIcon() {
    // Draws the icon at 16, 32 and 48 pixels on a 16-unit grid, so each size keeps the same shape.
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0xaf));
        // Inset by half a pixel so the antialiased edge stays inside the pixmap.
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        painter.setBrush(Qt::white);
        // At 32 pixels a unit is 2: the dot is a 4-pixel circle at (14, 6), and the stem a 4 by 13
        // rectangle from (14, 13).
        const double unit = size / 16.0;
        painter.drawEllipse(QRectF(7 * unit, 3 * unit, 2 * unit, 2 * unit));
        painter.drawRect(QRectF(7 * unit, 6.5 * unit, 2 * unit, 6.5 * unit));
        // Painting ends before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

}  // namespace

InfoWindow::InfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("InfoWindow"));
    setWindowTitle(QStringLiteral(" Info"));
    setWindowIcon(InfoIcon());
    // The window frees itself when closed, so closing it with the Escape shortcut also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips(0, 0, 4350, 2100).size());  // a margin under the last credit

    TitleLabel = MakeLabel(this, "TitleLabel", Twips(240, 360, 3975, 255), QStringLiteral("Orbilog"));
    SetFont(TitleLabel, 9.75, true);

    VersionLabel = MakeLabel(this, "VersionLabel", Twips(840, 720, 2535, 255), QString());
    VersionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    TopLine = new QFrame(this);
    TopLine->setObjectName(QStringLiteral("TopLine"));
    TopLine->setFrameShape(QFrame::HLine);
    TopLine->setFrameShadow(QFrame::Plain);
    // One pixel high, from 120 to 4200 twips across; each value is divided by TwipsPerPixel, and
    // integer division drops the remainder.
    TopLine->setGeometry(120 / TwipsPerPixel, 960 / TwipsPerPixel, (4200 - 120) / TwipsPerPixel, 1);

    FirstCredit = MakeLabel(this, "FirstCredit", Twips(1200, 1080, 2175, 255), QStringLiteral("UO-11 telemetry decoder"));
    SecondCredit = MakeLabel(this, "SecondCredit", Twips(720, 1440, 3135, 255), QStringLiteral("for radio amateurs who receive it"));
    ThirdCredit = MakeLabel(this, "ThirdCredit", Twips(1080, 1680, 2415, 255), QStringLiteral("free software, MIT licence"));

    // The version text is filled in before the fonts are fitted below, so its width is measured on
    // the real text.
    OnLoad();
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    // Fonts are fitted last, once every label holds its final text.
    for (QLabel* label : {TitleLabel, VersionLabel, FirstCredit, SecondCredit, ThirdCredit}) FitFontToWidth(label, label->text(), TextWidth(label));
}

void InfoWindow::OnLoad() {
    VersionLabel->setText(QStringLiteral("Version ") + QLatin1String(OrbilogVersion) + QStringLiteral("    (") +
                    QLatin1String(OrbilogReleaseDate) + QStringLiteral(")"));
}

}  // namespace orbilog
