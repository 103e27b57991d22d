// Adding arbitrary bytes to the archive, always under the same path, so that
// a log may be taken for the start of an archived one or for its grown self:
// a log with a frame header must go in (or be found there already) and read
// back with the frames, counts and values a load of it gives; one without
// must be refused with "no frame header". The archive is made anew now and
// then, so that it stays small.

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "archive/Digest.h"
#include "archive/Import.h"
#include "archive/Layout.h"
#include "archive/Reader.h"
#include "archive/Sqlite.h"
#include "telemetry/LogInput.h"

using namespace orbilog;
using namespace orbilog::fuzz;

namespace {

struct Place {
    Place() {
        // In memory where there is such a folder: each log's commit and checkpoint syncs.
        char shared[] = "/dev/shm/orbilog-fuzz-archive-XXXXXX";
        char temporary[] = "/tmp/orbilog-fuzz-archive-XXXXXX";
        const char* folder = ::mkdtemp(shared);
        if (folder == nullptr) folder = ::mkdtemp(temporary);
        FUZZ_CHECK(folder != nullptr);
        Folder = folder;
        Archive = Folder + "/archive.db";
        Log = Folder + "/pass.raw";
    }
    ~Place() {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }
    std::string Folder, Archive, Log;
};

constexpr int InputsPerArchive = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Place place;
    static int inputs = 0;
    static const auto store = std::make_unique<TelemetryStore>();
    if (inputs++ % InputsPerArchive == 0) {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(place.Archive + suffix);
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::FILE* file = std::fopen(place.Log.c_str(), "wb");
        FUZZ_CHECK(file != nullptr);
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        FUZZ_CHECK(std::fclose(file) == 0);
    }

    StartNewLog(*store, place.Log);
    CheckingFields fields(*store, false);
    const LoadOutcome loaded = LoadLog(*store, fields, place.Log);

    archive::LogResult result;
    int calls = 0;
    archive::ImportLogs(place.Archive, {place.Log}, [&](std::size_t i, const archive::LogResult& r) {
        FUZZ_CHECK(i == 0);
        result = r;
        ++calls;
    });
    FUZZ_CHECK(calls == 1);
    if (loaded.Result == LoadOutcome::Kind::NoFrameHeader) {
        FUZZ_CHECK(result.Result == archive::LogResult::Kind::Failed);
        FUZZ_CHECK(result.Notes == std::vector<std::string>{"no frame header"});
        return 0;
    }
    FUZZ_CHECK(loaded.Result == LoadOutcome::Kind::Complete || loaded.Result == LoadOutcome::Kind::Truncated);
    FUZZ_CHECK(result.Result != archive::LogResult::Kind::Failed);
    if (result.Result == archive::LogResult::Kind::AlreadyThere) return 0;

    // The log as archived, found by its bytes' SHA-256.
    archive::LogDigest digest;
    digest.Update(bytes);
    const std::string sha = digest.HexDigest();
    std::int64_t id = 0;
    archive::ArchiveReader reader(place.Archive);
    {
        const archive::Database db =
            archive::Connect(archive::FileUri(place.Archive, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        archive::Statement find(db.get(), "SELECT id, frames, good_values, bad_values, outcome FROM logs WHERE sha256 = ?1");
        find.Bind(1, sha);
        FUZZ_CHECK(find.Step());
        id = find.Integer(0);
        FUZZ_CHECK(find.Integer(1) == store->CurrentFrame + 1);
        FUZZ_CHECK(find.Integer(2) == static_cast<std::int64_t>(store->GoodValueCount));
        FUZZ_CHECK(find.Integer(3) == static_cast<std::int64_t>(store->BadValueCount));
        FUZZ_CHECK(find.Text(4) == (loaded.Result == LoadOutcome::Kind::Truncated ? "truncated" : "complete"));
    }
    const std::vector<archive::PassFrame> frames = reader.PassFrames(id);
    FUZZ_CHECK(frames.size() == static_cast<std::size_t>(store->CurrentFrame + 1));
    for (const archive::PassFrame& frame : frames) {
        FUZZ_CHECK(frame.Frame >= 0 && frame.Frame <= store->CurrentFrame);
        const FrameRecord& record = store->FrameRecords[static_cast<std::size_t>(frame.Frame)];
        FUZZ_CHECK(frame.Values.size() == static_cast<std::size_t>(AnalogChannels));
        for (int ch = 0; ch < AnalogChannels; ++ch) {
            const float value = record[static_cast<std::size_t>(ch)];
            const auto& kept = frame.Values[static_cast<std::size_t>(ch)];
            FUZZ_CHECK(kept.has_value() == (value != NoValue));
            if (kept) FUZZ_CHECK(std::fabs(*kept - value) <= 1e-3 * std::fmax(1.0, std::fabs(*kept)));
        }
    }
    return 0;
}
