#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/Sqlite.h"

namespace orbilog::archive {

// What a file is, told from its content without changing it.
enum class ArchiveKind {
    Archive,   // an Orbilog archive of the layout this program reads
    Older,     // an Orbilog archive of the layout before, not yet brought up to date
    Newer,     // an Orbilog archive of a newer layout
    Foreign,   // an SQLite database that is no Orbilog archive
    NotSqlite, // no SQLite database at all (a raw log, say)
    Unreadable,
};

struct Recognition {
    ArchiveKind Kind = ArchiveKind::Unreadable;
    std::string Reason;  // why it cannot be read, for a warning; empty for an Archive
};

// Looks at the file's header and tables through a read-only, immutable view:
// nothing in it changes and no journal or shared-memory file is created.
Recognition RecogniseArchive(const std::string& path);

// True when the file starts as every SQLite database does.
bool HasSqliteHeader(const std::string& path);

// One archived log, a pass.
struct PassInfo {
    std::int64_t Id = 0;
    std::string Path;
    std::int64_t Frames = 0;
    std::int64_t GoodValues = 0;
    std::int64_t BadValues = 0;
    // The first and last frame times, Unix seconds, UTC, of the frames whose
    // stamps are not flagged (archive/StampCheck.h).
    std::optional<std::int64_t> FirstStamp;
    std::optional<std::int64_t> LastStamp;
    std::int64_t FlaggedStamps = 0;  // frames whose stamps are flagged
};

// One value of a channel's trend.
struct TrendPoint {
    std::int64_t Stamp = 0;  // Unix seconds, UTC
    std::int64_t LogId = 0;
    int Frame = 0;
    double Value = 0;
    bool operator==(const TrendPoint&) const = default;
};

// A frame of a pass with the value of every analog channel (nullopt where
// the frame has none), and its date and time as shown.
struct PassFrame {
    int Frame = 0;
    std::string Date;
    std::string Time;
    std::vector<std::optional<double>> Values;  // 60 channels
};

// Reads an archive for the history window. The archive is recognised first
// and refused (ArchiveError with the reason) unless it is one this program
// reads; reading never writes to it.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path);

    const std::string& Path() const { return path_; }

    // Every pass, by first frame time (passes without one last), then id.
    std::vector<PassInfo> Passes();

    // The channel's (0..59) values of every frame that has a time stamp not
    // flagged, by stamp, then log id, then frame.
    std::vector<TrendPoint> Trend(int channel);

    // The frames of one pass with their values, frame by frame.
    std::vector<PassFrame> PassFrames(std::int64_t logId);

private:
    // Every frame that has a stamp, in trend order, with its flag; read
    // again when logs were added.
    void LoadStamps();
    void LoadStampsWhenAdded();
    // The value of every channel and reading; read once.
    void LoadCalibration();
    const std::optional<double>& ValueOf(int channel, int reading) const;

    std::string path_;
    Database db_;
    bool stampsLoaded_ = false;
    // Per log id: the frame stamps (nullopt for a frame without one).
    struct StampedFrame {
        std::int64_t Stamp;
        std::int64_t LogId;
        int Frame;
        bool Flagged = false;  // before the launch or far from its pass
    };
    std::vector<StampedFrame> stamps_;  // every frame with a stamp, by stamp, log id, frame
    std::int64_t logCount_ = 0;         // the logs when stamps_ was read
    std::vector<std::optional<double>> calibration_;  // channel * 1000 + reading
};

}  // namespace orbilog::archive
