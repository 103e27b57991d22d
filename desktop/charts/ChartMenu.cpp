#include "desktop/charts/ChartMenu.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QDir>
#include <QSaveFile>

#include "desktop/charts/ChartImage.h"
#include "desktop/charts/ChannelChart.h"

namespace orbilog {

namespace {

// The image types in the order ImageTypes lists them.
enum ImageType { PngAsShown, PngTwice, Svg };

// Adds the suffix of the chosen type when the name has none.
QString WithSuffix(const QString& path, const QString& suffix) {
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

}  // namespace

ChartSaveDialog::Choice QtChartSaveDialog::ShowSave(const QString& caption, const QString& fileName,
                                                    const QStringList& types, int type) {
    QFileDialog dialog(owner_, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(types);
    if (type >= 0 && type < types.size()) dialog.selectNameFilter(types[type]);
    dialog.selectFile(fileName);
    Choice choice;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
    choice.Path = dialog.selectedFiles().front();
    choice.Type = static_cast<int>(types.indexOf(dialog.selectedNameFilter()));
    return choice;
}

ChartMenu::ChartMenu(ChannelChart* chart, CsvSource csv, NameSource name, WarningSink warn)
    : QObject(chart),
      chart_(chart),
      csv_(std::move(csv)),
      name_(std::move(name)),
      warn_(std::move(warn)),
      dialog_(std::make_unique<QtChartSaveDialog>(chart)),
      menu_(new QMenu(chart)) {
    menu_->setObjectName(QStringLiteral("ChartMenu"));
    CopyImage = menu_->addAction(QStringLiteral("Copy Image"), this, &ChartMenu::CopyImage_Click);
    SaveImage = menu_->addAction(QStringLiteral("Save Image…"), this, &ChartMenu::SaveImage_Click);
    ExportData = menu_->addAction(QStringLiteral("Export Data…"), this, &ChartMenu::ExportData_Click);
    menu_->addSeparator();
    ResetZoom = menu_->addAction(QStringLiteral("Reset Zoom"), chart_, &ChannelChart::ResetZoom);
    UpdateEntries();
    connect(menu_, &QMenu::aboutToShow, this, &ChartMenu::UpdateEntries);
    connect(chart_, &ChannelChart::ViewChanged, this, &ChartMenu::UpdateEntries);
    connect(chart_, &ChannelChart::ContextMenuRequested, this, &ChartMenu::Popup);
}

void ChartMenu::UpdateEntries() {
    const bool charted = chart_->RowCount() > 0;
    for (QAction* entry : {CopyImage, SaveImage, ExportData, ResetZoom}) entry->setEnabled(charted);
}

void ChartMenu::Popup(const QPoint& globalPosition) { menu_->popup(globalPosition); }

QStringList ChartMenu::ImageTypes() {
    return {QStringLiteral("PNG picture, as shown (*.png)"), QStringLiteral("PNG picture, twice the size (*.png)"),
            QStringLiteral("SVG drawing (*.svg)")};
}

QStringList ChartMenu::DataTypes() const {
    QStringList types{QStringLiteral("CSV, every frame (*.csv)")};
    if (chart_->Zoomed())
        types.append(QStringLiteral("CSV, the frames shown: %1 to %2 (*.csv)")
                         .arg(chart_->FirstVisibleRow() - 1)
                         .arg(chart_->LastVisibleRow() - 1));
    return types;
}

void ChartMenu::CopyImage_Click() {
    if (chart_->RowCount() > 0) CopyChartImage(*chart_, Caption());
}

void ChartMenu::SaveImageAs(ChartSaveDialog& dialog, QChartView& chart, const QString& name, const QString& caption,
                            const WarningSink& warn) {
    const ChartSaveDialog::Choice choice =
        dialog.ShowSave(QStringLiteral("Save Image"), name + QStringLiteral(".png"), ImageTypes(), PngAsShown);
    if (choice.Path.isEmpty()) return;
    const QString path = WithSuffix(choice.Path, choice.Type == Svg ? QStringLiteral("svg") : QStringLiteral("png"));
    const QString failure = SaveChartImage(chart, path, caption, choice.Type == PngTwice ? 2 : 1);
    if (!failure.isEmpty())
        warn(QStringLiteral("The picture could not be saved as %1: %2").arg(QDir::toNativeSeparators(path), failure));
}

void ChartMenu::SaveImage_Click() {
    if (chart_->RowCount() > 0) SaveImageAs(*dialog_, *chart_, name_(), Caption(), warn_);
}

void ChartMenu::ExportData_Click() {
    if (chart_->RowCount() == 0) return;
    const QStringList types = DataTypes();
    const ChartSaveDialog::Choice choice = dialog_->ShowSave(QStringLiteral("Export Data"), name_() + QStringLiteral(".csv"),
                                                             types, static_cast<int>(types.size()) - 1);
    if (choice.Path.isEmpty()) return;
    const bool shown = choice.Type == 1 && types.size() > 1;
    const int first = shown ? chart_->FirstVisibleRow() - 1 : 0;
    const int last = shown ? chart_->LastVisibleRow() - 1 : chart_->RowCount() - 1;
    SaveDataAs(choice.Path, csv_(first, last), warn_);
}

void ChartMenu::SaveDataAs(const QString& chosenPath, const std::string& text, const WarningSink& warn) {
    const QString path = WithSuffix(chosenPath, QStringLiteral("csv"));
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written)
        warn(QStringLiteral("The data could not be saved as %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace orbilog
