// Starts the program: the store that lives as long as the program, and the
// main window, shown in the middle of the screen. `orbilog --follow LOG`
// opens LOG and keeps it under watch from the start.

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "Form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbilog"));

    QString follow;
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--follow")) {
        follow = args[2];
    } else if (args.size() > 1) {
        std::fputs("Usage: orbilog [--follow LOG]\n", stderr);
        return 2;
    }

    auto store = std::make_unique<orbilog::TelemetryStore>();
    orbilog::Form1 form(*store);
    form.CentreOnScreen();
    form.show();
    if (!follow.isEmpty()) form.FollowLog(follow);
    return QApplication::exec();
}
