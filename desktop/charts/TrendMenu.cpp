/*
 * Gives a trend chart its context menu: copy or save the chart as an image, export its values as
 * CSV, or reset the zoom. The menu pops up where the chart asks for it. Its entries are enabled
 * again whenever it is about to show or the chart's view changes, so none of them acts on an empty
 * chart. Saving goes through the save dialog made here, and the name, CSV text and warnings come
 * from the callbacks passed in.
 */
#include "desktop/charts/TrendMenu.h"

#include <QAction>
#include <QMenu>

#include "desktop/charts/ChartImage.h"
#include "desktop/charts/TrendChart.h"

namespace orbilog {

TrendMenu::TrendMenu(TrendChart* chart, CsvSource csv, NameSource name, WarningSink warn)
    : QObject(chart),
      chart_(chart),
      csv_(std::move(csv)),
      name_(std::move(name)),
      warn_(std::move(warn)),
      dialog_(std::make_unique<QtChartSaveDialog>(chart)),
      menu_(new QMenu(chart)) {
    menu_->setObjectName(QStringLiteral("TrendMenu"));
    CopyImage = menu_->addAction(QStringLiteral("Copy Image"), this, &TrendMenu::CopyImage_Click);
    SaveImage = menu_->addAction(QStringLiteral("Save Image…"), this, &TrendMenu::SaveImage_Click);
    ExportData = menu_->addAction(QStringLiteral("Export Data…"), this, &TrendMenu::ExportData_Click);
    menu_->addSeparator();
    ResetZoom = menu_->addAction(QStringLiteral("Reset Zoom"), chart_, &TrendChart::ResetZoom);
    // This call sets the entries before any signal arrives; without it they would start enabled on
    // an empty chart.
    UpdateEntries();
    connect(menu_, &QMenu::aboutToShow, this, &TrendMenu::UpdateEntries);
    connect(chart_, &TrendChart::ViewChanged, this, &TrendMenu::UpdateEntries);
    connect(chart_, &TrendChart::ContextMenuRequested, menu_, [this](const QPoint& at) { menu_->popup(at); });
}

void TrendMenu::UpdateEntries() {
    const bool charted = chart_->HasPoints();
    for (QAction* entry : {CopyImage, SaveImage, ExportData, ResetZoom}) entry->setEnabled(charted);
}

QStringList TrendMenu::DataTypes() const {
    QStringList types{QStringLiteral("CSV, every value (*.csv)")};
    if (chart_->Zoomed()) types.append(QStringLiteral("CSV, the values shown (*.csv)"));
    return types;
}

void TrendMenu::CopyImage_Click() {
    if (chart_->HasPoints()) CopyChartImage(*chart_, QString());  // the chart's own title names the channel, the axis the dates
}

void TrendMenu::SaveImage_Click() {
    // The chart's own title names the channel, the axis the dates.
    if (chart_->HasPoints()) ChartMenu::SaveImageAs(*dialog_, *chart_, name_(), QString(), warn_);
}

void TrendMenu::ExportData_Click() {
    if (!chart_->HasPoints()) return;
    const QStringList types = DataTypes();
    const ChartSaveDialog::Choice choice = dialog_->ShowSave(
        QStringLiteral("Export Data"), name_() + QStringLiteral(".csv"), types, static_cast<int>(types.size()) - 1);
    if (choice.Path.isEmpty()) return;
    const bool shown = choice.Type == 1 && types.size() > 1;
    // None shown gives the header alone.
    std::size_t first = 0, end = chart_->Points().size();
    if (shown) {
        first = chart_->FirstShown();
        end = chart_->EndShown();
    }
    // csv_ takes a first and last index: with first 10 and end 25 it gets (10, 24), while an empty
    // range passes (1, 0).
    ChartMenu::SaveDataAs(choice.Path, end > first ? csv_(first, end - 1) : csv_(1, 0), warn_);
}

}  // namespace orbilog
