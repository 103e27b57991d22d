// Starts the program: the store that lives as long as the program, and the
// main window, shown in the middle of the screen.

#include <QApplication>
#include <memory>

#include "Form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbilog"));

    auto store = std::make_unique<orbilog::TelemetryStore>();
    orbilog::Form1 form(*store);
    form.CentreOnScreen();
    form.show();
    return QApplication::exec();
}
