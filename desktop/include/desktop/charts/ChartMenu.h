#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QChartView;
class QMenu;
class QPoint;
class QWidget;

namespace orbilog {

class ChannelChart;

// The save dialog of the chart's menu, reduced to what the menu uses. Tests
// put a scripted dialog in its place.
class ChartSaveDialog {
public:
    virtual ~ChartSaveDialog() = default;

    struct Choice {
        QString Path;  // empty after a cancel
        int Type = 0;  // the index of the chosen entry of types
    };
    // Asks where to save. types are shown texts with patterns in brackets,
    // "PNG picture (*.png)"; type is the one chosen at the start.
    virtual Choice ShowSave(const QString& caption, const QString& fileName, const QStringList& types,
                            int type) = 0;
};

// The dialog over QFileDialog.
class QtChartSaveDialog final : public ChartSaveDialog {
public:
    explicit QtChartSaveDialog(QWidget* owner) : owner_(owner) {}
    Choice ShowSave(const QString& caption, const QString& fileName, const QStringList& types, int type) override;

private:
    QWidget* owner_;
};

// The context menu of the chart: "Copy Image", "Save Image…", "Export
// Data…" and "Reset Zoom", each disabled while the chart holds no rows.
class ChartMenu final : public QObject {
    Q_OBJECT

public:
    // The charted channel as CSV text, frames first to last (from 0).
    using CsvSource = std::function<std::string(int first, int last)>;
    // The file name offered by the save dialogs: a full path without suffix.
    using NameSource = std::function<QString()>;
    using WarningSink = std::function<void(const QString& text)>;
    // The caption the pictures carry: what is charted, from when.
    using CaptionSource = std::function<QString()>;

    ChartMenu(ChannelChart* chart, CsvSource csv, NameSource name, WarningSink warn);

    void SetSaveDialog(std::unique_ptr<ChartSaveDialog> dialog) { dialog_ = std::move(dialog); }
    void SetWarningSink(WarningSink warn) { warn_ = std::move(warn); }
    void SetCaptionSource(CaptionSource caption) { caption_ = std::move(caption); }
    QString Caption() const { return caption_ ? caption_() : QString(); }

    QMenu* Menu() const { return menu_; }
    QAction* CopyImage = nullptr;
    QAction* SaveImage = nullptr;
    QAction* ExportData = nullptr;
    QAction* ResetZoom = nullptr;

    // Enables the entries when the chart has rows.
    void UpdateEntries();

    void CopyImage_Click();
    void SaveImage_Click();
    void ExportData_Click();

    // The types the two save dialogs offer.
    static QStringList ImageTypes();
    // Asks where to save a picture of chart and saves it there as PNG or SVG,
    // under caption; a failure goes to warn. Shared by every chart's menu.
    static void SaveImageAs(ChartSaveDialog& dialog, QChartView& chart, const QString& name, const QString& caption,
                            const WarningSink& warn);
    // Saves text as CSV at the path chosen (".csv" added when it has no
    // suffix); a failure goes to warn. Shared by every chart's menu.
    static void SaveDataAs(const QString& chosenPath, const std::string& text, const WarningSink& warn);
    QStringList DataTypes() const;

private:
    void Popup(const QPoint& globalPosition);

    ChannelChart* chart_;
    CsvSource csv_;
    NameSource name_;
    WarningSink warn_;
    CaptionSource caption_;
    std::unique_ptr<ChartSaveDialog> dialog_;
    QMenu* menu_;
};

}  // namespace orbilog
