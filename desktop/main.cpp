// Starts the program: reads the command line, then the store that lives as
// long as the program and the main window, placed where it stood last or in
// the middle of the screen, with the log of the command line opened (and
// kept under watch with --follow).

#include <QApplication>
#include <QFile>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/LogOpening.h"
#include "desktop/MainWindow.h"
#include "desktop/InfoWindow.h"

int main(int argc, char* argv[]) {
    // Help, version and wrong usage are answered before any window exists.
    const orbilog::CommandLine command = orbilog::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.Action) {
    case orbilog::CommandLine::Kind::Help:
        std::cout << orbilog::HelpText;
        return 0;
    case orbilog::CommandLine::Kind::Version:
        std::cout << "orbilog " << orbilog::OrbilogVersion << '\n';
        return 0;
    case orbilog::CommandLine::Kind::Usage:
        std::cerr << "orbilog: " << command.Error << '\n' << orbilog::UsageText;
        return 2;
    case orbilog::CommandLine::Kind::Run:
        break;
    }

    // The toolkit sees only the program name: every argument has been read
    // above, and a LOG named like one of the toolkit's options stays a LOG.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orbilog"));
    QApplication::setOrganizationDomain(QStringLiteral("orbilog.org"));
    QApplication::setApplicationName(QStringLiteral("Orbilog"));

    auto store = std::make_unique<orbilog::TelemetryStore>();
    orbilog::MainWindow form(*store);
    form.PlaceAtStart();
    form.show();
    if (command.LogPath) form.Opening().OpenLog(QFile::decodeName(command.LogPath->c_str()), command.Follow);
    return QApplication::exec();
}
