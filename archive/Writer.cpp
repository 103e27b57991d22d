/*
 * Adds one decoded log to the archive inside one transaction, deciding among four outcomes. A log
 * whose SHA-256 is already archived is reported as already there. A log that has grown from
 * archived shorter copies replaces them under the earliest id. A log that is the start of a longer
 * archived log is reported with that log's id and path. Anything else is inserted as new. The
 * statements are prepared once in the constructor and rebound on each call, so a Writer serves one
 * connection. The frame and readings rows follow the log row through InsertRows.
 */
#include "archive/Writer.h"

#include <algorithm>

#include "archive/Layout.h"

namespace orbilog::archive {

Writer::Writer(sqlite3* db)
    : db_(db),
      findSha_(db, sql::FindSha),
      findGrown_(db, sql::FindGrown),
      findLonger_(db, sql::FindLonger),
      framesOf_(db, sql::FramesOfLog),
      readingsOf_(db, sql::PassReadings),
      removeFrames_(db, sql::RemoveFrames),
      removeReadings_(db, sql::RemoveReadings),
      removeLog_(db, sql::RemoveLog),
      insertLog_(db, sql::InsertLog),
      replaceLog_(db, sql::ReplaceLog),
      insertFrame_(db, sql::InsertFrame),
      insertReadings_(db, sql::InsertReadings) {}

Writer::Result Writer::Add(const DecodedLog& log, const std::vector<LogPrefix>& prefixes) {
    Transaction transaction(db_);
    findSha_.Bind(1, log.Sha256);
    const bool there = findSha_.Step();
    // A found row leaves the statement unreset, so it is reset here before any return.
    findSha_.Reset();
    if (there) return {Result::Kind::AlreadyThere, 0, {}};

    // Looked for inside the transaction: another process may have taken one out, or put one in.
    std::vector<std::int64_t> grownFrom;
    for (const LogPrefix& prefix : prefixes) {
        // A prefix at least as long as the log cannot be a shorter self.
        if (prefix.Bytes >= log.Bytes) continue;
        findGrown_.Bind(1, log.Path).Bind(2, static_cast<std::int64_t>(prefix.Bytes)).Bind(3, prefix.Sha256);
        findGrown_.Bind(4, log.GivenPath);
        while (findGrown_.Step()) grownFrom.push_back(findGrown_.Integer(0));
    }
    Result result;
    if (grownFrom.empty() && FindLonger(log, result)) return result;

    if (grownFrom.empty()) {
        BindLog(insertLog_, log);
        insertLog_.Run();
        result = {Result::Kind::Added, sqlite3_last_insert_rowid(db_), {}};
    } else {
        // The earliest self goes on under its id; any other is taken out.
        std::sort(grownFrom.begin(), grownFrom.end());
        grownFrom.erase(std::unique(grownFrom.begin(), grownFrom.end()), grownFrom.end());
        for (std::size_t i = 0; i < grownFrom.size(); ++i) Remove(grownFrom[i], i > 0);
        BindLog(replaceLog_, log);
        replaceLog_.Bind(14, grownFrom.front()).Run();
        result = {Result::Kind::Replaced, grownFrom.front(), {}};
    }
    InsertRows(log, result.Id);
    transaction.Commit();
    return result;
}

// A log is the start of an archived one when its digest at its last whole
// block is the longer log's there, and what it holds after that block is
// what the longer log holds in the same frames. So no log is taken for a
// start that holds anything the archive does not.
bool Writer::FindLonger(const DecodedLog& log, Result& result) {
    // BlockDigests holds DigestBytes per whole block. A log without a whole block cannot be
    // matched as a start.
    const std::size_t blocks = log.BlockDigests.size() / DigestBytes;
    if (blocks == 0) return false;
    const std::string_view last = std::string_view(log.BlockDigests).substr((blocks - 1) * DigestBytes);
    std::vector<std::pair<std::int64_t, std::string>> longer;
    // Candidates are looked up by the first block's digest and the log's size, then kept only if
    // their digest at this log's last whole block is the same.
    findLonger_.BindBlob(1, std::string_view(log.BlockDigests).substr(0, DigestBytes));
    findLonger_.Bind(2, static_cast<std::int64_t>(log.Bytes));
    while (findLonger_.Step()) {
        const std::string digests = findLonger_.Text(2);
        if (digests.size() >= blocks * DigestBytes && std::string_view(digests).substr((blocks - 1) * DigestBytes, DigestBytes) == last)
            longer.emplace_back(findLonger_.Integer(0), findLonger_.Text(1));
    }
    for (const auto& [id, path] : longer) {
        // A log ending exactly on a block boundary is matched on digests alone. Otherwise its
        // bytes after the last whole block are checked frame by frame.
        if (log.Bytes == blocks * BlockBytes || FramesWithin(log, id)) {
            result = {Result::Kind::StartOfOther, id, path};
            return true;
        }
    }
    return false;
}

// The archived frames of id must run 0, 1, 2 and on with no gap, up to the log's frame count. Each
// must have the same stamp, the same date and time text when unstamped, and every non-empty
// digital word. Then each reading that is not missing must equal the archived one.
bool Writer::FramesWithin(const DecodedLog& log, std::int64_t id) {
    const TelemetryStore& store = *log.Store;
    const FrameCapture& capture = *log.Capture;
    const PreparedLog& prepared = *log.Prepared;
    const int frames = store.CurrentFrame + 1;

    int seen = 0;
    framesOf_.Bind(1, id).Bind(2, frames);
    bool within = true;
    while (framesOf_.Step()) {
        const auto f = static_cast<std::size_t>(framesOf_.Integer(0));
        if (f != static_cast<std::size_t>(seen++)) within = false;
        // Once a mismatch is seen, the rest of the rows are still stepped so the statement reaches
        // DONE and resets itself.
        if (!within) continue;
        const std::optional<std::int64_t> stamp =
            framesOf_.IsNull(1) ? std::nullopt : std::optional<std::int64_t>(framesOf_.Integer(1));
        if (stamp != prepared.Stamps[f]) within = false;
        if (!stamp && (framesOf_.Text(2) != capture.Dates[f] || framesOf_.Text(3) != store.FrameLabels[f]))
            within = false;
        for (int w = 0; w < DigitalWordCount; ++w) {
            const std::string& word = capture.Words[f][static_cast<std::size_t>(w)];
            if (!word.empty() && (framesOf_.IsNull(4 + w) || framesOf_.Text(4 + w) != word)) within = false;
        }
    }
    // seen != frames catches an archived log holding fewer frames than this one.
    if (!within || seen != frames) return false;

    std::array<std::string, AnalogChannels> archived;
    readingsOf_.Bind(1, FirstReadingKey(id)).Bind(2, LastReadingKey(id));
    while (readingsOf_.Step()) {
        const std::int64_t channel = readingsOf_.Integer(0);
        if (channel >= 0 && channel < AnalogChannels) archived[static_cast<std::size_t>(channel)] = readingsOf_.Text(1);
    }
    for (std::size_t channel = 0; channel < AnalogChannels; ++channel) {
        const std::string& readings = prepared.Readings[channel];
        // Two bytes per frame, as the bound shows. Channels that PrepareLog cleared have no frames
        // to check.
        for (std::size_t f = 0; 2 * f + 1 < readings.size(); ++f) {
            const int reading = ReadingAt(readings, f);
            if (reading != MissingReading && ReadingAt(archived[channel], f) != reading) return false;
        }
    }
    return true;
}

// Parameters 1 to 13 are shared by InsertLog and ReplaceLog; the caller binds ReplaceLog's id as
// 14. The frame count is widened before the +1.
void Writer::BindLog(Statement& statement, const DecodedLog& log) {
    const TelemetryStore& store = *log.Store;
    const PreparedLog& prepared = *log.Prepared;
    statement.Bind(1, log.Path).Bind(2, log.Sha256).Bind(3, std::int64_t{store.CurrentFrame} + 1);
    statement.Bind(4, std::string_view(log.Truncated ? "truncated" : "complete"));
    statement.Bind(5, static_cast<std::int64_t>(store.GoodValueCount));
    statement.Bind(6, static_cast<std::int64_t>(store.BadValueCount));
    statement.Bind(7, prepared.FirstStamp).Bind(8, prepared.LastStamp).Bind(9, static_cast<std::int64_t>(log.Bytes));
    statement.Bind(10, log.GivenPath);
    if (log.BlockDigests.empty()) {
        statement.BindNull(11).BindNull(12);
    } else {
        // The first digest goes in a column of its own, the one FindLonger looks candidates up by,
        // alongside the full digest list.
        statement.BindBlob(11, std::string_view(log.BlockDigests).substr(0, DigestBytes));
        statement.BindBlob(12, log.BlockDigests);
    }
    // Empty text is stored as NULL.
    if (log.Text.empty()) statement.BindNull(13);
    else statement.Bind(13, log.Text);
}

void Writer::Remove(std::int64_t id, bool withLog) {
    // Frames and readings are always removed; the log row only when withLog.
    removeFrames_.Bind(1, id).Run();
    removeReadings_.Bind(1, FirstReadingKey(id)).Bind(2, LastReadingKey(id)).Run();
    if (withLog) removeLog_.Bind(1, id).Run();
}

void Writer::InsertRows(const DecodedLog& log, std::int64_t id) {
    const TelemetryStore& store = *log.Store;
    const FrameCapture& capture = *log.Capture;
    const PreparedLog& prepared = *log.Prepared;
    const int frames = store.CurrentFrame + 1;

    for (int f = 0; f < frames; ++f) {
        const auto at = static_cast<std::size_t>(f);
        insertFrame_.Bind(1, id).Bind(2, f).Bind(3, prepared.Stamps[at]);
        // A stamped frame stores NULL date and time text. Only frames whose text did not parse
        // keep it, which is the case FramesWithin compares.
        if (prepared.Stamps[at]) insertFrame_.BindNull(4).BindNull(5);
        else insertFrame_.Bind(4, capture.Dates[at]).Bind(5, store.FrameLabels[at]);
        for (int w = 0; w < DigitalWordCount; ++w) {
            const std::string& word = capture.Words[at][static_cast<std::size_t>(w)];
            if (word.empty()) insertFrame_.BindNull(6 + w);
            else insertFrame_.Bind(6 + w, word);
        }
        insertFrame_.Run();
    }

    for (int channel = 0; channel < AnalogChannels; ++channel) {
        const std::string& readings = prepared.Readings[static_cast<std::size_t>(channel)];
        // Channels left empty by PrepareLog get no readings row.
        if (!readings.empty())
            insertReadings_.Bind(1, ReadingKey(id, channel)).Bind(2, id).Bind(3, channel).BindBlob(4, readings).Run();
    }
}

}  // namespace orbilog::archive
