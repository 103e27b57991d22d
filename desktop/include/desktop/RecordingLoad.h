#pragma once

#include <QString>
#include <string>

#include "desktop/FileDialogs.h"
#include "telemetry/Telemetry.h"

class QWidget;

namespace orbilog {

// The file dialogs' entry for recordings, after their others: a recording
// is known by its content, so any name opens as one all the same.
const FileType& RecordingFiles();

// Whether the file at path is a recording of the beacon, told by its first
// bytes whatever its name.
bool IsRecording(const QString& path);

// A recording read into the store as the log its demodulation makes.
struct RecordingLoad {
    LoadOutcome Outcome;
    bool Cancelled = false;  // the user stopped it; the store holds what was read up to then
    std::string LogText;     // the log's text, every byte of it
};

// Demodulates the recording at path into the store, which the caller has
// started afresh, behind a progress dialog over owner ("RecordingProgress")
// that shows how much of it was read and whose Cancel stops it. The dialog
// appears only when the work lasts; until then the user's input waits.
RecordingLoad LoadRecording(TelemetryStore& store, StatusFields& fields, const QString& path, QWidget* owner);

}  // namespace orbilog
