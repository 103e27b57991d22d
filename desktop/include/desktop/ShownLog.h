#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>

#include "telemetry/Telemetry.h"

namespace orbilog {

class MainWindowFields;

// What the main window shows of the open log, kept while a recording loads
// in its place: a cancelled demodulation, or one that found no beacon, gives
// the earlier log back as it was, store, boxes and title alike, rather than
// a half pass without a name.
class ShownLog {
public:
    ShownLog(const TelemetryStore& store, const MainWindowFields& fields, QString title);

    // Puts the kept log back into the store and the boxes; the title it had.
    QString GiveBack(TelemetryStore& store, MainWindowFields& fields) const;

private:
    std::unique_ptr<TelemetryStore> store_;
    std::array<std::string, FieldSlots> texts_;
    QString title_;
};

}  // namespace orbilog
