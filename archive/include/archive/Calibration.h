#pragma once

#include "archive/Sqlite.h"

namespace orbilog::archive {

// Fills the calibration table: the value of every analog channel and
// reading, as orbilog-decode writes it, stored as the double of that text.
void FillCalibration(sqlite3* db);

}  // namespace orbilog::archive
