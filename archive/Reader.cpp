/*
 * Recognises an Orbilog SQLite archive and reads from it: the list of passes, one channel's trend
 * across all passes, and the frames of one pass. ArchiveReader caches two things. The first is the
 * stamped frames, reloaded whenever the count of logs changes, with implausible stamps flagged per
 * pass by FlagStamps. The second is the calibration table mapping channel and reading to a value,
 * loaded once. Each public read opens a transaction first and refreshes the caches inside it, so
 * cached and queried rows come from one snapshot. Flagged stamps are kept out of pass times and
 * trend points.
 */
#include "archive/Reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include "archive/Layout.h"
#include "archive/Open.h"
#include "archive/StampCheck.h"

namespace orbilog::archive {
namespace {

// Channels and Readings size the calibration table: 60 × 1000 slots, indexed channel * 1000 +
// reading. For example, channel 2, reading 15 is slot 2015.
constexpr int Channels = 60;
constexpr int Readings = 1000;

}  // namespace

// The literal has 15 characters plus its terminating NUL, so comparing 16 bytes checks the NUL
// too. A file shorter than 16 bytes fails the read and gives false.
bool HasSqliteHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[16] = {};
    return in.read(magic, sizeof magic) && std::memcmp(magic, "SQLite format 3", 16) == 0;
}

Recognition RecogniseArchive(const std::string& path) {
    {
        // The stream lives only in this scope, so it is closed before the header is read and the
        // database is opened.
        std::ifstream in(path, std::ios::binary);
        if (!in) return {ArchiveKind::Unreadable, "it cannot be opened for reading"};
    }
    if (!HasSqliteHeader(path)) return {ArchiveKind::NotSqlite, "it is no SQLite database"};
    Found found;
    try {
        const Database db = OpenUnchanged(path);
        Transaction look(db.get(), "BEGIN");
        found = Inspect(db.get());
    } catch (const ArchiveError& error) {
        return {ArchiveKind::Unreadable, error.what()};
    }
    // Only the current and second layouts count as readable archives. Empty falls through to
    // Foreign.
    switch (found) {
        case Found::Current:
        case Found::Layout2: return {ArchiveKind::Archive, {}};
        case Found::Layout1:
            return {ArchiveKind::Older,
                    "it is an archive of the older layout; adding a log to it (File, Add Logs to Archive…, or "
                    "orbilog-decode --sqlite) brings it up to date"};
        case Found::Newer: return {ArchiveKind::Newer, "it was made by a newer Orbilog, whose layout is unknown here"};
        case Found::Empty:
        case Found::Foreign: break;
    }
    return {ArchiveKind::Foreign, "it is an SQLite database, but no Orbilog archive"};
}

ArchiveReader::ArchiveReader(const std::string& path) : path_(path) {
    const Recognition found = RecogniseArchive(path);
    // A reader is never constructed for a file that is not recognised as an Archive; the reason
    // becomes the ArchiveError text.
    if (found.Kind != ArchiveKind::Archive) throw ArchiveError(found.Reason);
    db_ = OpenForReading(path);
}

// The Passes query's stamp columns are overridden by times from the cache whenever the pass has
// any cached frame. If all of a pass's stamps are flagged, First and Last become empty. For
// example, stamps 100, 101, a flagged one, then 103 give First 100, Last 103, Flagged 1.
std::vector<PassInfo> ArchiveReader::Passes() {
    Transaction read(db_.get(), "BEGIN");
    LoadStampsWhenAdded();
    // A pass's times leave its flagged stamps out; the list says how many.
    struct Times {
        std::optional<std::int64_t> First, Last;
        std::int64_t Flagged = 0;
    };
    std::map<std::int64_t, Times> times;
    for (const StampedFrame& frame : stamps_) {
        Times& pass = times[frame.LogId];
        if (frame.Flagged) {
            ++pass.Flagged;
            continue;
        }
        if (!pass.First) pass.First = frame.Stamp;  // stamps_ runs by stamp
        pass.Last = frame.Stamp;
    }
    Statement query(db_.get(), sql::Passes);
    std::vector<PassInfo> passes;
    while (query.Step()) {
        PassInfo pass;
        pass.Id = query.Integer(0);
        pass.Path = query.Text(1);
        pass.Frames = query.Integer(2);
        pass.GoodValues = query.Integer(3);
        pass.BadValues = query.Integer(4);
        if (!query.IsNull(5)) pass.FirstStamp = query.Integer(5);
        if (!query.IsNull(6)) pass.LastStamp = query.Integer(6);
        if (const auto found = times.find(pass.Id); found != times.end()) {
            pass.FirstStamp = found->second.First;
            pass.LastStamp = found->second.Last;
            pass.FlaggedStamps = found->second.Flagged;
        }
        passes.push_back(std::move(pass));
    }
    return passes;
}

// The log count is recorded with the load so LoadStampsWhenAdded can tell when a log has been
// added. Flags are computed per log in frame order, then written back at each frame's place in
// stamps_, so stamps_ keeps the order the query returned.
void ArchiveReader::LoadStamps() {
    stamps_.clear();
    logCount_ = QueryInteger(db_.get(), sql::LogCount);
    sqlite3_stmt* raw = nullptr;
    Check(db_.get(), sqlite3_prepare_v2(db_.get(), sql::StampedFrames, -1, &raw, nullptr));
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> query(raw);
    int code;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW)
        stamps_.push_back({sqlite3_column_int64(raw, 0), sqlite3_column_int64(raw, 1), sqlite3_column_int(raw, 2)});
    // The loop ends on the first code that is not a row. Check throws unless that code is
    // SQLITE_DONE or another success code.
    Check(db_.get(), code);
    // The stamps of each pass in frame order, flagged as one.
    std::map<std::int64_t, std::vector<std::size_t>> byLog;
    for (std::size_t i = 0; i < stamps_.size(); ++i) byLog[stamps_[i].LogId].push_back(i);
    for (auto& [log, frames] : byLog) {
        std::sort(frames.begin(), frames.end(),
                  [this](std::size_t a, std::size_t b) { return stamps_[a].Frame < stamps_[b].Frame; });
        std::vector<std::int64_t> pass;
        pass.reserve(frames.size());
        for (const std::size_t i : frames) pass.push_back(stamps_[i].Stamp);
        const std::vector<bool> flagged = FlagStamps(pass);
        for (std::size_t k = 0; k < frames.size(); ++k) stamps_[frames[k]].Flagged = flagged[k];
    }
    stampsLoaded_ = true;
}

// Logs are only ever added: the frames read before stand while the count of
// logs does.
void ArchiveReader::LoadStampsWhenAdded() {
    if (!stampsLoaded_ || QueryInteger(db_.get(), sql::LogCount) != logCount_) LoadStamps();
}

// Loads only when calibration_ is empty, so later changes to the calibration rows are not seen.
// Rows with a channel or reading outside the table are ignored. Pairs with no row stay nullopt.
void ArchiveReader::LoadCalibration() {
    if (!calibration_.empty()) return;
    calibration_.assign(static_cast<std::size_t>(Channels) * Readings, std::nullopt);
    Statement query(db_.get(), sql::Calibration);
    while (query.Step()) {
        const std::int64_t channel = query.Integer(0), reading = query.Integer(1);
        if (channel >= 0 && channel < Channels && reading >= 0 && reading < Readings)
            calibration_[static_cast<std::size_t>(channel * Readings + reading)] = query.Real(2);
    }
}

// Requires LoadCalibration to have run, since it indexes calibration_ directly. Out-of-range
// arguments get a reference to a static empty value instead.
const std::optional<double>& ArchiveReader::ValueOf(int channel, int reading) const {
    static const std::optional<double> none;
    if (channel < 0 || channel >= Channels || reading < 0 || reading >= Readings) return none;
    return calibration_[static_cast<std::size_t>(channel * Readings + reading)];
}

std::vector<TrendPoint> ArchiveReader::Trend(int channel) {
    Transaction read(db_.get(), "BEGIN");
    LoadStampsWhenAdded();
    LoadCalibration();

    // The channel's readings of every log, by log id.
    std::vector<std::pair<std::int64_t, std::string>> readings;
    // By each log's key for the channel: only those rows are read.
    std::vector<std::int64_t> logs;
    // Log ids are read first. Then each log's readings row for the channel is fetched by its key,
    // and the statement is reset before the next bind.
    Statement ids(db_.get(), sql::LogIds);
    while (ids.Step()) logs.push_back(ids.Integer(0));
    Statement byKey(db_.get(), sql::ReadingsByKey);
    for (const std::int64_t log : logs) {
        byKey.Bind(1, ReadingKey(log, channel));
        if (byKey.Step()) readings.emplace_back(log, byKey.Text(0));
        byKey.Reset();
    }
    if (readings.empty()) return {};
    // front and back are taken as the smallest and largest id, which holds when LogIds yields ids
    // in rising order. For example, logs 3, 5 and 6 give a table of four slots, with the slot for
    // 4 left null.
    const std::int64_t lowest = readings.front().first;
    const std::int64_t highest = readings.back().first;
    std::vector<const std::string*> byLog(static_cast<std::size_t>(highest - lowest + 1), nullptr);
    for (const auto& [log, bytes] : readings) byLog[static_cast<std::size_t>(log - lowest)] = &bytes;

    std::vector<TrendPoint> points;
    points.reserve(stamps_.size());
    // Points follow stamps_ order. Frames are skipped when their stamp is flagged, when their log
    // has no readings row, or when their reading has no calibrated value.
    for (const StampedFrame& frame : stamps_) {
        if (frame.Flagged || frame.LogId < lowest || frame.LogId > highest) continue;
        const std::string* bytes = byLog[static_cast<std::size_t>(frame.LogId - lowest)];
        if (bytes == nullptr) continue;
        const std::optional<double>& value = ValueOf(channel, ReadingAt(*bytes, static_cast<std::size_t>(frame.Frame)));
        if (value) points.push_back({frame.Stamp, frame.LogId, frame.Frame, *value});
    }
    return points;
}

std::vector<PassFrame> ArchiveReader::PassFrames(std::int64_t logId) {
    Transaction read(db_.get(), "BEGIN");
    std::vector<PassFrame> frames;
    // Frames come first, each with Channels empty values. Then every readings row in the pass's
    // key range fills its channel for all frames. Channels without a row stay empty.
    Statement frameRows(db_.get(), sql::PassFrames);
    frameRows.Bind(1, logId);
    while (frameRows.Step()) {
        PassFrame frame;
        frame.Frame = static_cast<int>(frameRows.Integer(0));
        frame.Date = frameRows.Text(1);
        frame.Time = frameRows.Text(2);
        frame.Values.resize(Channels);
        frames.push_back(std::move(frame));
    }

    LoadCalibration();
    Statement readings(db_.get(), sql::PassReadings);
    readings.Bind(1, FirstReadingKey(logId)).Bind(2, LastReadingKey(logId));
    while (readings.Step()) {
        const std::int64_t channel = readings.Integer(0);
        if (channel < 0 || channel >= Channels) continue;
        const std::string bytes = readings.Text(1);
        for (PassFrame& frame : frames) {
            const int reading = ReadingAt(bytes, static_cast<std::size_t>(frame.Frame));
            frame.Values[static_cast<std::size_t>(channel)] = ValueOf(static_cast<int>(channel), reading);
        }
    }
    return frames;
}

}  // namespace orbilog::archive
