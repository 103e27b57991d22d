#pragma once

#include <string_view>

#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog {

// Decodes one 60-character row of ten fields into frame CurrentFrame: checks
// each field, calibrates good analog fields, marks bad ones with NoValue and
// ".", keeps digital readings in DigitalWords, and writes the value boxes and
// the value counts. A row of another length, or a CurrentFrame outside
// 0..500, is refused: false, and neither the store nor a field is touched.
bool DecodeRow(TelemetryStore& store, StatusFields& fields, std::string_view row);

}  // namespace orbilog
