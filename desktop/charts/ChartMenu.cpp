/*
 * Builds the chart's context menu for copying or saving a picture, exporting the data as CSV and
 * resetting the zoom. The entries are enabled only while the chart has items, and they are
 * rechecked before the menu shows and whenever the view changes. Saving and exporting ask
 * FileDialogs for a path, add a suffix when the name has none, write through QSaveFile so the
 * target is replaced only on commit, and report failures through the warning callback. The CSV
 * text and the default file name come from the callbacks passed in.
 */
#include "desktop/charts/ChartMenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

#include "desktop/charts/ChartImage.h"
#include "desktop/charts/ChartView.h"

namespace orbilog {

namespace {

// The image types in the order ImageTypes lists them.
enum ImageType { PngAsShown, PngTwice, Svg };

// Adds the suffix of the chosen type when the name has none.
QString WithSuffix(const QString& path, const QString& suffix) {
    // Example: "trace" with csv gives "trace.csv"; "trace.txt" is kept as typed.
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

}  // namespace

// Both this object and the menu are parented to the chart.
ChartMenu::ChartMenu(ChartView* chart, FileDialogs& dialogs, CsvSource csv, NameSource name, WarningSink warn)
    : QObject(chart),
      chart_(chart),
      dialogs_(&dialogs),
      csv_(std::move(csv)),
      name_(std::move(name)),
      warn_(std::move(warn)),
      menu_(new QMenu(chart)) {
    menu_->setObjectName(QStringLiteral("ChartMenu"));
    CopyImage = menu_->addAction(QStringLiteral("&Copy Image"), this, &ChartMenu::CopyImage_Click);
    SaveImage = menu_->addAction(QStringLiteral("&Save Image…"), this, &ChartMenu::SaveImage_Click);
    ExportData = menu_->addAction(QStringLiteral("&Export Data…"), this, &ChartMenu::ExportData_Click);
    menu_->addSeparator();
    ResetZoom = menu_->addAction(QStringLiteral("&Reset Zoom"), chart_, &ChartView::ResetZoom);
    UpdateEntries();
    connect(menu_, &QMenu::aboutToShow, this, &ChartMenu::UpdateEntries);
    connect(chart_, &ChartView::ViewChanged, this, &ChartMenu::UpdateEntries);
    // The chart sends a global position, so the menu opens there as given.
    connect(chart_, &ChartView::ContextMenuRequested, menu_, [this](const QPoint& at) { menu_->popup(at); });
}

void ChartMenu::UpdateEntries() {
    const bool charted = chart_->HasItems();
    for (QAction* entry : {CopyImage, SaveImage, ExportData, ResetZoom}) entry->setEnabled(charted);
}

QList<FileType> ChartMenu::ImageTypes() {
    return {{QStringLiteral("PNG picture, as shown (*.png)"), QStringLiteral("*.png")},
            {QStringLiteral("PNG picture, twice the size (*.png)"), QStringLiteral("*.png")},
            {QStringLiteral("SVG drawing (*.svg)"), QStringLiteral("*.svg")}};
}

QList<FileType> ChartMenu::DataTypes() const {
    QList<FileType> types{{chart_->EveryItemText(), QStringLiteral("*.csv")}};
    // The shown-range entry exists only while zoomed, so index 1 means that range only then.
    if (chart_->Zoomed()) types.append({chart_->ShownItemsText(), QStringLiteral("*.csv")});
    return types;
}

void ChartMenu::CopyImage_Click() {
    if (chart_->HasItems()) CopyChartImage(*chart_);
}

void ChartMenu::SaveImage_Click() {
    if (!chart_->HasItems()) return;
    const FileDialogs::Choice choice = dialogs_->SaveFile({.Owner = chart_,
                                                           .Title = QStringLiteral("Save Image"),
                                                           .FileName = name_() + QStringLiteral(".png"),
                                                           .Types = ImageTypes(),
                                                           .Type = PngAsShown});
    if (choice.Paths.isEmpty()) return;
    // A suffix the user types wins: SaveChartImage picks the format from the suffix, so "a.png"
    // saved with the SVG type is written as PNG, and any other suffix comes back as an error
    // message for the warning.
    const QString path =
        WithSuffix(choice.Paths.front(), choice.Type == Svg ? QStringLiteral("svg") : QStringLiteral("png"));
    // Only the second type doubles the pixels.
    const QString failure = SaveChartImage(*chart_, path, choice.Type == PngTwice ? 2 : 1);
    if (!failure.isEmpty())
        warn_(QStringLiteral("The picture could not be saved as %1: %2").arg(QDir::toNativeSeparators(path), failure));
}

void ChartMenu::ExportData_Click() {
    if (!chart_->HasItems()) return;
    // The items shown come first while zoomed.
    const QList<FileType> types = DataTypes();
    const FileDialogs::Choice choice = dialogs_->SaveFile({.Owner = chart_,
                                                           .Title = QStringLiteral("Export Data"),
                                                           .FileName = name_() + QStringLiteral(".csv"),
                                                           .Types = types,
                                                           .Type = static_cast<int>(types.size()) - 1});
    if (choice.Paths.isEmpty()) return;
    // Checking the size as well keeps index 1 from meaning the shown range when only one type was
    // offered.
    const bool shown = choice.Type == 1 && types.size() > 1;
    // The shown range runs from FirstShown to EndShown; the full export runs from 0 to ItemCount.
    const std::string text = shown ? csv_(chart_->FirstShown(), chart_->EndShown()) : csv_(0, chart_->ItemCount());

    const QString path = WithSuffix(choice.Paths.front(), QStringLiteral("csv"));
    QSaveFile file(path);
    // Each step runs only if the one before succeeded, and errorString reports whichever step
    // failed; without the commit the old file stays as it was.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written)
        warn_(QStringLiteral("The data could not be saved as %1: %2")
                  .arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace orbilog
