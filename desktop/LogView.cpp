// The view's controls, the boxes of the status fields, and the keyboard's
// way through them.

#include "desktop/LogView.h"

#include <algorithm>

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "desktop/Geometry.h"
#include "desktop/TextFit.h"
#include "desktop/charts/ChannelChart.h"

namespace orbilog {

LogView::LogView(const TelemetryStore& store, FileDialogs& dialogs, WarningSink warn, QWidget* parent)
    : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("MainWindowClient"));
    BuildControls();
    BuildChartMenu(dialogs, std::move(warn));
    // A file dropped anywhere on the window opens: the window takes every
    // drop, so that no control (the chart's view, a box) swallows one.
    for (QWidget* control : findChildren<QWidget*>()) control->setAcceptDrops(false);
    setMinimumSize(LeastSize());
    resize(DefaultSize());
    PlaceControls(DefaultSize());
}

void LogView::BuildControls() {
    // The standard font of the window, and the bold and caption fonts that
    // some controls name, all in the platform's sans-serif face.
    QFont standard = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    standard.setPointSizeF(8.25);
    setFont(standard);
    QFont bold = standard;
    bold.setBold(true);
    QFont caption = standard;
    caption.setPointSizeF(9.75);
    caption.setBold(true);

    // The strip's boxes stand on a light neutral grey; the counts show in a
    // muted colour, that of an inactive selection.
    QPalette strip = palette();
    strip.setColor(QPalette::Base, strip.color(QPalette::Midlight));
    QPalette counts = strip;
    counts.setColor(QPalette::Text, strip.color(QPalette::Inactive, QPalette::Highlight));

    auto label = [this](const QString& name, const QString& text, const TwipsRect& place) {
        auto* control = new QLabel(text, this);
        control->setObjectName(name);
        control->setTextFormat(Qt::PlainText);
        control->setGeometry(Twips(place));
        FitFontToWidth(control, text, TextWidth(control));
        return control;
    };
    auto box = [this](const QString& name, const TwipsRect& place) {
        auto* control = new QLineEdit(this);
        control->setObjectName(name);
        control->setReadOnly(true);
        control->setGeometry(Twips(place));
        return control;
    };
    auto stripBox = [&](const QString& name, const TwipsRect& place, bool bordered) {
        QLineEdit* control = box(name, place);
        control->setFrame(bordered);
        control->setFont(bordered ? bold : standard);
        control->setPalette(bordered ? strip : counts);
        return control;
    };

    // The top strip.
    StripCaptions[0] = label(Indexed("StripCaption", 0), QStringLiteral("Date:"), drawn::DateCaption);
    DateBox = stripBox(QStringLiteral("DateBox"), drawn::DateBox, true);
    StripCaptions[1] = label(Indexed("StripCaption", 1), QStringLiteral("first frame:"), drawn::FirstTimeCaption);
    FirstTimeBox = stripBox(QStringLiteral("FirstTimeBox"), drawn::FirstTimeBox, true);
    StripCaptions[2] = label(Indexed("StripCaption", 2), QStringLiteral("last frame:"), drawn::LastTimeCaption);
    LastTimeBox = stripBox(QStringLiteral("LastTimeBox"), drawn::LastTimeBox, true);
    RowCountsBox = stripBox(QStringLiteral("RowCountsBox"), drawn::RowCountsBox, false);
    ValueCountsBox = stripBox(QStringLiteral("ValueCountsBox"), drawn::ValueCountsBox, false);
    FrameCountBox = stripBox(QStringLiteral("FrameCountBox"), drawn::FrameCountBox, false);

    // The two lines across the window.
    auto line = [this](const QString& name, const TwipsRect& place) {
        auto* control = new QFrame(this);
        control->setObjectName(name);
        control->setFrameShape(QFrame::HLine);
        control->setFrameShadow(QFrame::Plain);
        control->setGeometry(Twips(place));
        return control;
    };
    TopLine = line(QStringLiteral("TopLine"), drawn::TopLine);
    StripLine = line(QStringLiteral("StripLine"), drawn::StripLine);

    // The channel grid, with one exclusive group of option buttons of which
    // none is chosen at first. The value boxes can be clicked into to copy a
    // value, but the keyboard passes them by: sixty read-only stops would
    // bury the chart.
    channelGroup_ = new QButtonGroup(this);
    channelGroup_->setExclusive(true);
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        auto* option = new QRadioButton(this);
        option->setObjectName(Indexed("ChannelButton", ch));
        option->setGeometry(Twips(drawn::InGrid(drawn::ChannelButton, ch)));
        option->installEventFilter(this);
        channelGroup_->addButton(option, ch);
        ChannelButtons[ch] = option;
        ChannelNames[ch] = label(Indexed("ChannelName", ch), QString(), drawn::InGrid(drawn::ChannelName, ch));
        ValueBoxes[ch] = box(Indexed("ValueBox", ch), drawn::InGrid(drawn::ValueBox, ch));
        ValueBoxes[ch]->setFocusPolicy(Qt::ClickFocus);
        UnitLabels[ch] = label(Indexed("UnitLabel", ch), QString(), drawn::InGrid(drawn::UnitLabel, ch));
    }
    // A click with the pointer hands the keyboard to the chart, so that its
    // keys act at once; the arrow keys choose a channel and stay in the grid.
    connect(channelGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        ChartChannel(static_cast<std::int16_t>(id));
        if (pointerChoice_) chart_->setFocus(Qt::OtherFocusReason);
        pointerChoice_ = false;
    });

    // The chart in its captioned frame.
    ChartFrame = new QGroupBox(this);
    ChartFrame->setObjectName(QStringLiteral("ChartFrame"));
    ChartFrame->setFont(caption);
    ChartFrame->setGeometry(Twips(drawn::ChartFrame));
    chart_ = new ChannelChart(ChartFrame);
    chart_->setObjectName(QStringLiteral("ChannelChart"));
    chart_->setFont(standard);
    chart_->setGeometry(Twips(drawn::Chart));

    // The path of the log and the Exit button.
    PathBox = box(QStringLiteral("PathBox"), drawn::PathBox);
    PathBox->setFrame(false);
    PathBox->setPalette(strip);
    ExitButton = new QPushButton(QStringLiteral("Exit"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setFont(bold);
    ExitButton->setGeometry(Twips(drawn::ExitButton));

    // Tab goes from the grid to the chart, then along the strip, the path
    // and Exit, and back to the grid; focusNextPrevChild makes the grid one
    // stop.
    QList<QWidget*> order(ChannelButtons.begin(), ChannelButtons.end());
    order.append({chart_, FirstTimeBox, LastTimeBox, DateBox, RowCountsBox, ValueCountsBox, FrameCountBox, PathBox,
                  ExitButton});
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void LogView::ShowChannelTable() {
    for (int ch = 0; ch < AnalogChannels; ++ch) {
        const ChannelInfo& info = store_.ChannelTable[static_cast<std::size_t>(ch)];
        ChannelNames[ch]->setText(QString::fromStdString(info.Name));
        UnitLabels[ch]->setText(QString::fromStdString(info.Unit));
        FitFontToWidth(ChannelNames[ch], ChannelNames[ch]->text(), TextWidth(ChannelNames[ch]));
        ChannelButtons[ch]->setAccessibleName(ChannelNames[ch]->text());
    }
}

QLineEdit* LogView::FieldBox(FieldId field) const {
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

// The counts narrow as far as the other boxes do: the counts of a full pass
// need about 85 % of the plain width at the default size, the widest counts
// 77 %. What still does not fit (a large font) shows in full as the tooltip.
void LogView::FitBoxText(QLineEdit* box, const QString& text) {
    FitFontToWidth(box, text, TextWidth(box));
    const bool counts = box == RowCountsBox || box == ValueCountsBox || box == FrameCountBox;
    if (!counts) return;
    const bool whole = QFontMetricsF(box->font()).horizontalAdvance(text) <= TextWidth(box);
    box->setToolTip(whole ? QString() : text);
}

QString LogView::ShownValue(std::string_view text) const {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString separator = locale().decimalPoint();
    if (separator != u'.') shown.replace(u'.', separator);
    return shown;
}

int LogView::ChosenChannel() const { return channelGroup_->checkedId(); }

// The grid's one stop: the chosen channel, else the first.
QWidget* LogView::GridStop() const {
    const int chosen = ChosenChannel();
    return ChannelButtons[static_cast<std::size_t>(chosen >= 0 ? chosen : 0)];
}

bool LogView::focusNextPrevChild(bool next) {
    QWidget* focus = focusWidget();
    const bool inGrid = std::find(ChannelButtons.begin(), ChannelButtons.end(), focus) != ChannelButtons.end();
    if (inGrid) {
        (next ? static_cast<QWidget*>(chart_) : ExitButton)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if ((focus == chart_ && !next) || (focus == ExitButton && next)) {
        GridStop()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool LogView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) pointerChoice_ = true;
    else if (event->type() == QEvent::KeyPress) pointerChoice_ = false;
    return QWidget::eventFilter(watched, event);
}

}  // namespace orbilog
