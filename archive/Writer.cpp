#include "archive/Writer.h"

#include "archive/Layout.h"

namespace orbilog::archive {

Writer::Writer(sqlite3* db)
    : db_(db),
      findSha_(db, sql::FindSha),
      findGrown_(db, sql::FindGrown),
      removeFrames_(db, sql::RemoveFrames),
      removeReadings_(db, sql::RemoveReadings),
      removeLog_(db, sql::RemoveLog),
      insertLog_(db, sql::InsertLog),
      insertFrame_(db, sql::InsertFrame),
      insertReadings_(db, sql::InsertReadings) {}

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
        removeReadings_.Bind(1, FirstReadingKey(id)).Bind(2, LastReadingKey(id)).Run();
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
        if (!readings.empty())
            insertReadings_.Bind(1, ReadingKey(id, channel)).Bind(2, id).Bind(3, channel).BindBlob(4, readings).Run();
    }
}

}  // namespace orbilog::archive
