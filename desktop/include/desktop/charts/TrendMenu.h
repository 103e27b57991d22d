#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "desktop/charts/ChartMenu.h"

class QAction;
class QMenu;

namespace orbilog {

class TrendChart;

// The context menu of the trend, as the pass chart's: "Copy Image", "Save
// Image…", "Export Data…" and "Reset Zoom", with the pass chart's dialogs
// and picture code. The data are every point, or the points shown.
class TrendMenu final : public QObject {
    Q_OBJECT

public:
    // The points first to last (indices into the chart's points) as CSV text.
    using CsvSource = std::function<std::string(std::size_t first, std::size_t last)>;
    using NameSource = ChartMenu::NameSource;
    using WarningSink = ChartMenu::WarningSink;

    TrendMenu(TrendChart* chart, CsvSource csv, NameSource name, WarningSink warn);

    void SetSaveDialog(std::unique_ptr<ChartSaveDialog> dialog) { dialog_ = std::move(dialog); }

    QMenu* Menu() const { return menu_; }
    QAction* CopyImage = nullptr;
    QAction* SaveImage = nullptr;
    QAction* ExportData = nullptr;
    QAction* ResetZoom = nullptr;

    void UpdateEntries();
    void CopyImage_Click();
    void SaveImage_Click();
    void ExportData_Click();
    QStringList DataTypes() const;

private:
    TrendChart* chart_;
    CsvSource csv_;
    NameSource name_;
    WarningSink warn_;
    std::unique_ptr<ChartSaveDialog> dialog_;
    QMenu* menu_;
};

}  // namespace orbilog
