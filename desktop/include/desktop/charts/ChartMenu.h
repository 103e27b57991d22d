#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>

#include "desktop/FileDialogs.h"

class QAction;
class QMenu;
class QPoint;

namespace orbilog {

class ChartView;

// The context menu of a chart: "Copy Image", "Save Image…", "Export
// Data…" and "Reset Zoom", each disabled while the chart holds nothing.
// Pictures carry the chart's caption; the data are every item, or while
// zoomed, the items shown.
class ChartMenu final : public QObject {
    Q_OBJECT

public:
    // The chart's items from first up to end (not included) as CSV text.
    using CsvSource = std::function<std::string(std::size_t first, std::size_t end)>;
    // The file name offered by the save dialogs: a full path without suffix.
    using NameSource = std::function<QString()>;
    using WarningSink = std::function<void(const QString& text)>;

    ChartMenu(ChartView* chart, FileDialogs& dialogs, CsvSource csv, NameSource name, WarningSink warn);

    void SetFileDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }
    void SetWarningSink(WarningSink warn) { warn_ = std::move(warn); }

    QMenu* Menu() const { return menu_; }
    QAction* CopyImage = nullptr;
    QAction* SaveImage = nullptr;
    QAction* ExportData = nullptr;
    QAction* ResetZoom = nullptr;

    // Enables the entries when the chart holds items.
    void UpdateEntries();

    void CopyImage_Click();
    void SaveImage_Click();
    void ExportData_Click();

    // The types the two save dialogs offer.
    static QList<FileType> ImageTypes();
    QList<FileType> DataTypes() const;

private:
    ChartView* chart_;
    FileDialogs* dialogs_;
    CsvSource csv_;
    NameSource name_;
    WarningSink warn_;
    QMenu* menu_;
};

}  // namespace orbilog
