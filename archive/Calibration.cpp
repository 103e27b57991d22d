/*
 * Fills the calibration table with one row per analog channel and reading, holding its code and
 * the number parsed from that reading's calibrated text.
 */
#include "archive/Calibration.h"

#include "archive/Layout.h"
#include "telemetry/NumberText.h"
#include "telemetry/ValueTable.h"

namespace orbilog::archive {

void FillCalibration(sqlite3* db) {
    Statement insert(db, sql::InsertCalibration);
    for (int channel = 0; channel < AnalogChannels; ++channel) {
        for (int reading = 0; reading < detail::ReadingsPerChannel; ++reading) {
            double value = 0;
            // A text that does not parse stops the whole fill with an ArchiveError, rather than
            // storing the zero that value starts as.
            if (!ReadDecimal(CalibratedText(channel, reading), value))
                throw ArchiveError("a value text that is no number");
            insert.Bind(1, CalibrationCode(channel, reading)).Bind(2, channel).Bind(3, reading).BindReal(4, value).Run();
        }
    }
}

}  // namespace orbilog::archive
