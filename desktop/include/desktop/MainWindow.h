#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "desktop/FileDialogs.h"
#include "desktop/MainWindowFields.h"
#include "desktop/WindowServices.h"
#include "telemetry/Telemetry.h"

class QAction;
class QMenu;
class QScrollArea;

namespace orbilog {

class ArchiveActions;
class InfoWindow;
class Listening;
class LogFollowing;
class LogOpening;
class LogView;
class StatusWindow;

// The main window, composed of its parts: the view of the log (strip, grid
// and chart), the opening of logs, following, listening and the archive's
// actions. The window owns the menu bar, which gathers the parts' actions,
// the Digital Status and Info windows, and where it stands on the screen.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window works on the program's one store, which outlives it.
    explicit MainWindow(TelemetryStore& store, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Places the window at its default size in the middle of its screen's
    // free area, made smaller when that area is.
    void CentreOnScreen();
    // Places the window where it stood when the program last ended, when
    // that place lies on a screen; otherwise in the middle of the screen.
    // Either way its whole frame lies in the screen's free area, by the real
    // frame once the window manager has framed the shown window.
    void PlaceAtStart();
    // The window's size when every control stands where it was drawn.
    QSize DefaultSize() const;

    // The parts.
    LogView& View() const { return *view_; }
    LogOpening& Opening() const { return *opening_; }
    LogFollowing& Following() const { return *following_; }
    Listening& Listen() const { return *listening_; }
    ArchiveActions& Archive() const { return *archive_; }

    // Refills the digital status window from the store when it is open.
    void RefreshStatusWindow();

    // Seams: the file dialogs of every command, the charts' menus and the
    // history window among them, and where warnings go (a message box
    // unless replaced).
    void SetFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    void SetWarningSink(WindowServices::WarningSink sink);

    StatusFields& Fields() { return *fields_; }
    // The digital status and Info windows while they are open, else null.
    StatusWindow* ShownStatusWindow() const;
    InfoWindow* ShownInfoWindow() const;

    void OnDigitalStatus();
    void OnInfo();

    QScrollArea* ClientScroll = nullptr;  // scrolls the view when the window is smaller
    QMenu* FileMenu = nullptr;
    QAction* ExitAction = nullptr;
    QAction* DigitalStatusAction = nullptr;
    QAction* InfoAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildLayout();
    void EndProgram();

    TelemetryStore& store_;
    std::unique_ptr<FileDialogs> dialogs_;
    WindowServices services_;
    LogView* view_ = nullptr;
    std::unique_ptr<MainWindowFields> fields_;
    LogFollowing* following_ = nullptr;
    LogOpening* opening_ = nullptr;
    ArchiveActions* archive_ = nullptr;
    Listening* listening_ = nullptr;
    bool ending_ = false;
    QPointer<StatusWindow> statusWindow_;
    QPointer<InfoWindow> infoWindow_;
};

}  // namespace orbilog
