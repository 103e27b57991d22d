#include "archive/Layout.h"

#include <set>
#include <utility>
#include <vector>

namespace orbilog::archive {
namespace {

std::vector<std::string> Columns(sqlite3* db, const char* table) {
    Statement query(db, sql::Columns);
    query.Bind(1, std::string_view(table));
    std::vector<std::string> names;
    while (query.Step()) names.push_back(query.Text(0));
    return names;
}

}  // namespace

Found Inspect(sqlite3* db) {
    const std::int64_t version = QueryInteger(db, sql::Version);
    std::set<std::pair<std::string, std::string>> objects;
    Statement query(db, sql::Objects);
    while (query.Step()) objects.emplace(query.Text(0), query.Text(1));

    if (version > CurrentLayout) return Found::Newer;
    if (version == CurrentLayout) {
        // The tables this layout writes to, with exactly its columns.
        const std::vector<std::pair<const char*, std::vector<std::string>>> tables = {
            {"logs", {"id", "path", "sha256", "frames", "outcome", "good_values", "bad_values", "added",
                      "first_stamp", "last_stamp", "bytes"}},
            {"frames", {"log_id", "frame", "stamp", "date", "time", "d60", "d61", "d62", "d63", "d64", "d65", "d66",
                        "d67", "d68", "d69"}},
            {"readings", {"key", "log_id", "channel", "readings"}},
            {"channels", {"channel"}},
            {"calibration", {"code", "channel", "reading", "value"}}};
        for (const auto& [table, columns] : tables)
            if (!objects.contains({"table", table}) || Columns(db, table) != columns) return Found::Foreign;
        return objects.contains({"view", "samples"}) ? Found::Current : Found::Foreign;
    }
    if (version != 0) return Found::Foreign;
    if (objects.empty()) return Found::Empty;

    // The layout before user_version was kept: exactly these objects and columns.
    const std::set<std::pair<std::string, std::string>> previous = {
        {"table", "logs"}, {"table", "frames"}, {"index", "frames_by_stamp"},
        {"table", "channel_values"}, {"index", "channel_values_by_log"}, {"view", "samples"}};
    const std::vector<std::string> logs = {"id", "path", "sha256", "frames", "outcome", "good_values", "bad_values",
                                           "added"};
    const std::vector<std::string> frames = {"log", "frame", "date", "time", "stamp", "d60", "d61", "d62",
                                             "d63", "d64", "d65", "d66", "d67", "d68", "d69"};
    const std::vector<std::string> channelValues = {"log", "channel", "series"};
    if (objects == previous && Columns(db, "logs") == logs && Columns(db, "frames") == frames &&
        Columns(db, "channel_values") == channelValues)
        return Found::Previous;
    return Found::Foreign;
}

std::string Refusal(Found found) {
    if (found == Found::Newer) return "made by a newer orbilog-decode (its layout is unknown here)";
    if (found == Found::Foreign) return "not an Orbilog archive";
    return {};
}

std::string MissingReadings(int frames) {
    std::string readings(2 * static_cast<std::size_t>(frames), '\xBF');
    for (std::size_t at = 0; at < readings.size(); at += 2) readings[at] = '\xDF';
    return readings;
}

void PutReading(std::string& readings, std::size_t frame, int reading) {
    const int code = 128 + reading;
    readings[2 * frame] = static_cast<char>(0xC0 | (code >> 6));
    readings[2 * frame + 1] = static_cast<char>(0x80 | (code & 0x3F));
}

int ReadingAt(const std::string& readings, std::size_t frame) {
    if (2 * frame + 1 >= readings.size()) return MissingReading;
    const auto* bytes = reinterpret_cast<const unsigned char*>(readings.data()) + 2 * frame;
    return (((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F)) - 128;
}

}  // namespace orbilog::archive
