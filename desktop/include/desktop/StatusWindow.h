#pragma once

#include <QWidget>
#include <array>

#include "telemetry/Telemetry.h"

class QLabel;
class QPushButton;

namespace orbilog {

// The digital status window: the 96 status points in two columns of 48, on a
// page that scrolls. It shows the lines it was last filled with, "no data" for
// a point whose word has not arrived; Close, Esc or the close box delete it.
class StatusWindow : public QWidget {
    Q_OBJECT

public:
    explicit StatusWindow(QWidget* parent = nullptr);

    // Writes the line of every status point from the store's words as they are now.
    void FillStatusLines(const TelemetryStore& store);

    void OnClose();

    QWidget* Page = nullptr;  // holds every control at its drawn place
    QLabel* Heading = nullptr;
    std::array<QLabel*, StatusPointCount> PointLabels{};
    QPushButton* CloseButton = nullptr;
};

}  // namespace orbilog
