#pragma once

#include <QString>

#include "telemetry/Telemetry.h"

namespace orbilog {

// What the window says after reading the log or recording at path: empty
// when it was read whole. A recording in which no frame header was found
// held no beacon the demodulator could hear.
QString LoadOutcomeText(const QString& path, const LoadOutcome& outcome, bool recording);

}  // namespace orbilog
