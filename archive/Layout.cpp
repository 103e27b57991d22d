/*
 * Tells what kind of database an archive is from its user_version and the exact columns of the
 * tables it writes to. It also lists the user's own objects, words refusals, and packs readings
 * two bytes per frame. Inspect chooses between newer, current, layout 2, layout 1, empty and
 * foreign, and Refusal gives text only for newer and foreign. PutReading and ReadingAt share one
 * encoding: the reading plus 128, split into the shape of a two-byte UTF-8 sequence.
 */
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
    const auto has = [&](const char* type, const char* name, const std::vector<std::string>& columns = {}) {
        // Column lists are compared in full and in order, so an extra or reordered column makes
        // the table not match.
        return objects.contains({type, name}) && (columns.empty() || Columns(db, name) == columns);
    };

    // A newer version is refused before any object is looked at.
    if (version > CurrentLayout) return Found::Newer;
    if (version == 2 || version == CurrentLayout) {
        // The tables the layout writes to, with exactly its columns; objects
        // of the user's beside them are theirs.
        std::vector<std::string> logs = {"id", "path", "sha256", "frames", "outcome", "good_values", "bad_values",
                                         "added", "first_stamp", "last_stamp", "bytes"};
        // The current layout's logs table is layout 2's columns followed by four more.
        if (version == CurrentLayout)
            logs.insert(logs.end(), {"given_path", "head_digest", "block_digests", "log_text"});
        const bool tables =
            has("table", "logs", logs) &&
            has("table", "frames", {"log_id", "frame", "stamp", "date", "time", "d60", "d61", "d62", "d63", "d64",
                                    "d65", "d66", "d67", "d68", "d69"}) &&
            has("table", "readings", {"key", "log_id", "channel", "readings"}) &&
            has("table", "channels", {"channel"}) && has("table", "calibration", {"code", "channel", "reading", "value"}) &&
            has("view", "samples");
        // A missing or altered table makes a versioned file foreign instead of a layout to
        // upgrade.
        if (!tables) return Found::Foreign;
        return version == CurrentLayout ? Found::Current : Found::Layout2;
    }
    // A version that is neither 0, 2 nor the current one marks the file as foreign.
    if (version != 0) return Found::Foreign;
    // Version 0 with nothing listed is a new database; otherwise it must match layout 1 exactly.
    if (objects.empty()) return Found::Empty;

    // Layout 1, before user_version was kept: these objects, with exactly
    // these columns, and any of the user's beside them.
    const bool layout1 =
        has("table", "logs", {"id", "path", "sha256", "frames", "outcome", "good_values", "bad_values", "added"}) &&
        has("table", "frames", {"log", "frame", "date", "time", "stamp", "d60", "d61", "d62", "d63", "d64", "d65",
                                "d66", "d67", "d68", "d69"}) &&
        has("index", "frames_by_stamp") && has("table", "channel_values", {"log", "channel", "series"}) &&
        has("index", "channel_values_by_log") && has("view", "samples");
    return layout1 ? Found::Layout1 : Found::Foreign;
}

std::vector<UserObject> UserObjects(sqlite3* db) {
    std::vector<UserObject> objects;
    Statement query(db, sql::UserObjects);
    while (query.Step()) objects.push_back({query.Text(0), query.Text(1), query.Text(2)});
    return objects;
}

std::string Refusal(Found found) {
    if (found == Found::Newer) return "made by a newer orbilog-decode (its layout is unknown here)";
    if (found == Found::Foreign) return "not an Orbilog archive";
    // Empty for every other finding, which callers take as nothing to refuse.
    return {};
}

std::string MissingReadings(int frames) {
    // Two bytes per frame, every pair starting out as the same missing pair.
    std::string readings(2 * static_cast<std::size_t>(frames), '\xBF');
    for (std::size_t at = 0; at < readings.size(); at += 2) readings[at] = '\xDF';
    return readings;
}

void PutReading(std::string& readings, std::size_t frame, int reading) {
    // Example: reading 5 gives code 133, stored as 0xC2 0x85, and ReadingAt masks these back to
    // 133 and subtracts 128. The code must fit in 11 bits, so readings run from -128 to 1919, and
    // frame must lie inside the string.
    const int code = 128 + reading;
    readings[2 * frame] = static_cast<char>(0xC0 | (code >> 6));
    readings[2 * frame + 1] = static_cast<char>(0x80 | (code & 0x3F));
}

int ReadingAt(const std::string& readings, std::size_t frame) {
    // A frame past the string's end reads as MissingReading instead of failing.
    if (2 * frame + 1 >= readings.size()) return MissingReading;
    const auto* bytes = reinterpret_cast<const unsigned char*>(readings.data()) + 2 * frame;
    return (((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F)) - 128;
}

}  // namespace orbilog::archive
