#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "telemetry/LogLayout.h"
#include "telemetry/StatusFields.h"
#include "telemetry/TelemetryStore.h"

namespace orbilog {

// How a load ended.
struct LoadOutcome {
    enum class Kind {
        Complete,       // read to the end
        NoFrameHeader,  // read to the end without finding a frame header
        Truncated,      // stopped at a 502nd frame header, frames 0..500 kept; or its source ended early
        CannotRead,     // could not be opened, or a read failed midway
    };
    Kind Result = Kind::Complete;
    std::string Reason;  // the system's reason when Result is CannotRead; why a source ended early
};

namespace detail {
class RowDecodeSession;
}

// Told about what a load reads: its bytes, each frame header and each decoded row.
class RawLogObserver {
public:
    virtual ~RawLogObserver() = default;
    // A header opened frame `frame`; its date and time texts as written to the fields.
    virtual void FrameHeader(int /*frame*/, std::string_view /*date*/, std::string_view /*time*/) {}
    // A row that passed the layout test was decoded into frame `frame`: its 60 characters.
    virtual void RowDecoded(int /*frame*/, std::string_view /*row*/) {}
    // The log's bytes in order, each as it is read, before the parser sees it.
    virtual void BytesRead(std::string_view /*bytes*/) {}
    // Whether the bytes after a 502nd frame header are wanted too: the log is
    // then read to its end, though nothing more of it is decoded.
    virtual bool WantsEveryByte() const { return false; }
};

// One load's reading state, fed with the log's bytes in pieces of any size.
// The log road (LogRoad.h) drives it from any source of bytes.
class RawLogParser {
public:
    RawLogParser(TelemetryStore& store, StatusFields& fields);
    ~RawLogParser();
    RawLogParser(const RawLogParser&) = delete;
    RawLogParser& operator=(const RawLogParser&) = delete;

    // Handles the next bytes of the log. Returns false once the load has
    // stopped at a 502nd frame header: nothing more is read after that.
    bool Feed(std::string_view bytes);

    // The end of the file: handles what is pending, writes the row counts,
    // and tells how the load ended (Complete, NoFrameHeader or Truncated).
    LoadOutcome Finish();

    // Call once when no further bytes will come, after a failed read: the
    // item in progress is not handled. The row counts are written.
    void Abandon();

    // Writes what a load that ended here would show: the value boxes and
    // value counts held back so far, and the row counts. The item in progress
    // stays pending, so a row still waiting for its line end is not decoded.
    void WriteProgress();

    // Whether the load stopped at a 502nd frame header.
    bool Stopped() const { return stopped_; }

    // The observer (or none) told about headers and rows from now on; not owned.
    void SetObserver(RawLogObserver* observer) { observer_ = observer; }

private:
    void ReadItemAcrossBlocks(const char* p, const char* stop);
    void EndItem();
    void HandleItem(std::string_view head, std::uint64_t length, bool hasMarker, std::string_view stamp);
    void WriteRowCounts();

    TelemetryStore& store_;
    StatusFields& fields_;
    std::unique_ptr<detail::RowDecodeSession> rows_;
    RawLogObserver* observer_ = nullptr;

    // An item that runs past the end of the bytes fed so far: its first
    // characters, its length, whether it holds the marker, and the stamp
    // after the first marker. An item within one piece is read in place.
    static constexpr std::size_t HeadCapacity = 61;
    char head_[HeadCapacity] = {};
    std::uint64_t length_ = 0;
    bool atItemStart_ = true;   // only blanks seen so far
    bool pendingItem_ = false;  // something since the last terminator
    bool afterCR_ = false;      // a CR ended the last item; an LF right after it belongs to it
    int markerMatched_ = 0;
    bool hasMarker_ = false;
    char stamp_[13] = {};
    int stampLength_ = 0;

    bool foundHeader_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    std::uint64_t goodRows_ = 0;
    std::uint64_t badItems_ = 0;
};

}  // namespace orbilog
