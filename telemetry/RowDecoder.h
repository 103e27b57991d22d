#pragma once

#include <string_view>

#include "StatusFields.h"
#include "TelemetryStore.h"

namespace orbilog {

// Decodes one 60-character row of ten fields into frame CurrentFrame: checks
// each field, calibrates good analog fields, marks bad ones with NoValue and
// ".", keeps digital readings in DigitalWords, and writes the value boxes and
// the value counts.
void DecodeRow(TelemetryStore& store, StatusFields& fields, std::string_view row);

}  // namespace orbilog
