#include "archive/Reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

namespace orbilog::archive {
namespace {

constexpr int ReadLayout = 2;
constexpr int Channels = 60;
constexpr int Readings = 1000;

// The file as an SQLite URI, so that options can follow it.
std::string Uri(const std::string& path, const char* options) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + '?' + options;
}

Database OpenUri(const std::string& uri, int flags) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(uri.c_str(), &raw, flags | SQLITE_OPEN_URI, nullptr);
    Database db(raw);
    if (code != SQLITE_OK) throw ArchiveError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

// The reading a frame's two bytes hold (the UTF-8 form of 128 + reading).
int ReadingAt(const unsigned char* bytes) { return (((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F)) - 128; }

}  // namespace

bool HasSqliteHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[16] = {};
    return in.read(magic, sizeof magic) && std::memcmp(magic, "SQLite format 3", 16) == 0;
}

Recognition RecogniseArchive(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ArchiveKind::Unreadable, "it cannot be opened for reading"};
    std::array<unsigned char, 100> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()) ||
        std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        return {ArchiveKind::NotSqlite, "it is no SQLite database"};
    const std::uint32_t version = (std::uint32_t{header[60]} << 24) | (std::uint32_t{header[61]} << 16) |
                                  (std::uint32_t{header[62]} << 8) | std::uint32_t{header[63]};
    if (version > ReadLayout && version < 0x80000000u)
        return {ArchiveKind::Newer, "it was made by a newer Orbilog, whose layout is unknown here"};

    std::set<std::pair<std::string, std::string>> objects;
    try {
        // Immutable: no lock, no journal, nothing written beside the file.
        const Database db = OpenUri(Uri(path, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY);
        Statement query(db.get(), "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'");
        while (query.Step()) objects.emplace(query.Text(0), query.Text(1));
    } catch (const ArchiveError& error) {
        return {ArchiveKind::Unreadable, error.what()};
    }
    const auto has = [&objects](const char* type, const char* name) { return objects.contains({type, name}); };
    if (version == ReadLayout && has("table", "logs") && has("table", "frames") && has("table", "readings") &&
        has("table", "channels") && has("table", "calibration") && has("view", "samples"))
        return {ArchiveKind::Archive, {}};
    if (version == 0 && has("table", "logs") && has("table", "frames") && has("table", "channel_values"))
        return {ArchiveKind::Older,
                "it is an archive of the older layout; adding a log to it (File, Add Logs to Archive…, or "
                "orbilog-decode --sqlite) brings it up to date"};
    return {ArchiveKind::Foreign, "it is an SQLite database, but no Orbilog archive"};
}

std::int64_t NewestLogId(const std::string& path) {
    if (RecogniseArchive(path).Kind != ArchiveKind::Archive) return 0;
    const Database db = OpenUri(Uri(path, "mode=rw"), SQLITE_OPEN_READWRITE);
    return QueryInteger(db.get(), "SELECT coalesce(max(id), 0) FROM logs");
}

ArchiveReader::ArchiveReader(const std::string& path) : path_(path) {
    const Recognition found = RecogniseArchive(path);
    if (found.Kind != ArchiveKind::Archive) throw ArchiveError(found.Reason);
    // Read-write, so that the last one to close it cleans up after WAL, but
    // queries only; a file that may not be written is read as it is.
    try {
        db_ = OpenUri(Uri(path, "mode=rw"), SQLITE_OPEN_READWRITE);
    } catch (const ArchiveError&) {
        db_ = OpenUri(Uri(path, "mode=ro"), SQLITE_OPEN_READONLY);
    }
    Execute(db_.get(), "PRAGMA query_only = 1");
}

std::vector<PassInfo> ArchiveReader::Passes() {
    Statement query(db_.get(),
                    "SELECT id, path, frames, good_values, bad_values, first_stamp, last_stamp FROM logs "
                    "ORDER BY first_stamp IS NULL, first_stamp, id");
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
        passes.push_back(std::move(pass));
    }
    return passes;
}

void ArchiveReader::LoadStamps() {
    // Through the stamp index, which holds log id and frame too: in trend
    // order, without touching the frames' rows.
    stamps_.clear();
    logCount_ = QueryInteger(db_.get(), "SELECT count(*) FROM logs");
    sqlite3_stmt* raw = nullptr;
    Check(db_.get(), sqlite3_prepare_v2(db_.get(),
                                        "SELECT stamp, log_id, frame FROM frames WHERE stamp IS NOT NULL "
                                        "ORDER BY stamp, log_id, frame",
                                        -1, &raw, nullptr));
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> query(raw);
    int code;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW)
        stamps_.push_back({sqlite3_column_int64(raw, 0), sqlite3_column_int64(raw, 1), sqlite3_column_int(raw, 2)});
    Check(db_.get(), code);
    stampsLoaded_ = true;
}

void ArchiveReader::LoadCalibration() {
    if (!calibration_.empty()) return;
    calibration_.assign(static_cast<std::size_t>(Channels) * Readings, std::nullopt);
    Statement query(db_.get(), "SELECT channel, reading, value FROM calibration");
    while (query.Step()) {
        const std::int64_t channel = query.Integer(0), reading = query.Integer(1);
        if (channel >= 0 && channel < Channels && reading >= 0 && reading < Readings)
            calibration_[static_cast<std::size_t>(channel * Readings + reading)] = query.Real(2);
    }
}

const std::optional<double>& ArchiveReader::ValueOf(int channel, int reading) const {
    static const std::optional<double> none;
    if (channel < 0 || channel >= Channels || reading < 0 || reading >= Readings) return none;
    return calibration_[static_cast<std::size_t>(channel * Readings + reading)];
}

std::vector<TrendPoint> ArchiveReader::Trend(int channel) {
    // Logs are only ever added: the frames read before stand while the
    // count of logs does.
    Transaction read(db_.get(), "BEGIN");
    if (!stampsLoaded_ || QueryInteger(db_.get(), "SELECT count(*) FROM logs") != logCount_) LoadStamps();
    LoadCalibration();

    // The channel's readings of every log, by log id.
    std::vector<std::pair<std::int64_t, std::string>> readings;
    // By each log's key for the channel: only those rows are read.
    Statement query(db_.get(),
                    "SELECT r.log_id, r.readings FROM logs AS l JOIN readings AS r ON r.key = 64 * l.id + ?1 "
                    "ORDER BY l.id");
    query.Bind(1, std::int64_t{channel});
    while (query.Step()) readings.emplace_back(query.Integer(0), query.Text(1));
    if (readings.empty()) return {};
    const std::int64_t lowest = readings.front().first;
    const std::int64_t highest = readings.back().first;
    std::vector<const std::string*> byLog(static_cast<std::size_t>(highest - lowest + 1), nullptr);
    for (const auto& [log, bytes] : readings) byLog[static_cast<std::size_t>(log - lowest)] = &bytes;

    std::vector<TrendPoint> points;
    points.reserve(stamps_.size());
    for (const StampedFrame& frame : stamps_) {
        if (frame.LogId < lowest || frame.LogId > highest) continue;
        const std::string* bytes = byLog[static_cast<std::size_t>(frame.LogId - lowest)];
        const auto at = 2 * static_cast<std::size_t>(frame.Frame);
        if (bytes == nullptr || at + 1 >= bytes->size()) continue;
        const std::optional<double>& value =
            ValueOf(channel, ReadingAt(reinterpret_cast<const unsigned char*>(bytes->data()) + at));
        if (value) points.push_back({frame.Stamp, frame.LogId, frame.Frame, *value});
    }
    return points;
}

std::vector<PassFrame> ArchiveReader::PassFrames(std::int64_t logId) {
    Transaction read(db_.get(), "BEGIN");
    std::vector<PassFrame> frames;
    Statement frameRows(db_.get(),
                        "SELECT frame, coalesce(date, strftime('%d.%m.%Y', stamp, 'unixepoch')), "
                        "coalesce(time, strftime('%H:%M:%S', stamp, 'unixepoch')) FROM frames WHERE log_id = ?1 "
                        "ORDER BY frame");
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
    Statement readings(db_.get(), "SELECT channel, readings FROM readings WHERE key BETWEEN 64 * ?1 AND 64 * ?1 + 63");
    readings.Bind(1, logId);
    while (readings.Step()) {
        const std::int64_t channel = readings.Integer(0);
        if (channel < 0 || channel >= Channels) continue;
        const std::string bytes = readings.Text(1);
        for (PassFrame& frame : frames) {
            const auto at = 2 * static_cast<std::size_t>(frame.Frame);
            if (at + 1 >= bytes.size()) continue;
            const int reading = ReadingAt(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
            frame.Values[static_cast<std::size_t>(channel)] = ValueOf(static_cast<int>(channel), reading);
        }
    }
    return frames;
}

}  // namespace orbilog::archive
