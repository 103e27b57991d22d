#include "archive/Writer.h"

namespace orbilog::archive {

Writer::Writer(sqlite3* db)
    : db_(db),
      findSha_(db, "SELECT 1 FROM logs WHERE sha256 = ?1"),
      findGrown_(db, "SELECT id FROM logs WHERE path = ?1 AND bytes = ?2 AND sha256 = ?3"),
      // Foreign keys stay off (checking them costs a search per row): a log
      // is taken out with its rows by hand.
      removeFrames_(db, "DELETE FROM frames WHERE log_id = ?1"),
      removeReadings_(db, "DELETE FROM readings WHERE key BETWEEN 64 * ?1 AND 64 * ?1 + 63"),
      removeLog_(db, "DELETE FROM logs WHERE id = ?1"),
      insertLog_(db,
                 "INSERT INTO logs (path, sha256, frames, outcome, good_values, bad_values, first_stamp, last_stamp, "
                 "bytes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
      insertFrame_(db,
                   "INSERT INTO frames (log_id, frame, stamp, date, time, d60, d61, d62, d63, d64, d65, d66, d67, "
                   "d68, d69) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"),
      insertReadings_(db, "INSERT INTO readings (key, log_id, channel, readings) VALUES (64 * ?1 + ?2, ?1, ?2, ?3)") {}

Writer::Result Writer::Add(const DecodedLog& log, const std::vector<LogPrefix>& prefixes) {
    Transaction transaction(db_);
    findSha_.Bind(1, log.Sha256);
    const bool there = findSha_.Step();
    findSha_.Reset();
    if (there) return Result::AlreadyThere;

    // Looked for inside the transaction: another process may have taken one out, or put one in.
    std::vector<std::int64_t> grownFrom;
    for (const LogPrefix& prefix : prefixes) {
        if (prefix.Bytes >= log.Bytes) continue;
        findGrown_.Bind(1, log.Path).Bind(2, static_cast<std::int64_t>(prefix.Bytes)).Bind(3, prefix.Sha256);
        while (findGrown_.Step()) grownFrom.push_back(findGrown_.Integer(0));
    }
    for (const std::int64_t id : grownFrom) {
        removeFrames_.Bind(1, id).Run();
        removeReadings_.Bind(1, id).Run();
        removeLog_.Bind(1, id).Run();
    }
    Insert(log);
    transaction.Commit();
    return grownFrom.empty() ? Result::Added : Result::Replaced;
}

void Writer::Insert(const DecodedLog& log) {
    const TelemetryStore& store = *log.Store;
    const FrameCapture& capture = *log.Capture;
    const PreparedLog& prepared = *log.Prepared;
    const int frames = store.CurrentFrame + 1;

    insertLog_.Bind(1, log.Path).Bind(2, log.Sha256).Bind(3, frames);
    insertLog_.Bind(4, std::string_view(log.Truncated ? "truncated" : "complete"));
    insertLog_.Bind(5, static_cast<std::int64_t>(store.GoodValueCount));
    insertLog_.Bind(6, static_cast<std::int64_t>(store.BadValueCount));
    insertLog_.Bind(7, prepared.FirstStamp).Bind(8, prepared.LastStamp).Bind(9, static_cast<std::int64_t>(log.Bytes));
    insertLog_.Run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_);

    for (int f = 0; f < frames; ++f) {
        const auto at = static_cast<std::size_t>(f);
        insertFrame_.Bind(1, id).Bind(2, f).Bind(3, prepared.Stamps[at]);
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
        if (!readings.empty()) insertReadings_.Bind(1, id).Bind(2, channel).BindBlob(3, readings).Run();
    }
}

}  // namespace orbilog::archive
