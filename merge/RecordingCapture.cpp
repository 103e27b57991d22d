// The demodulator writes a row after deciding its fields, so its text may
// differ from the characters received where a field was repaired or made to
// fail. A row is tied to the run of 60 characters, after the previous row's,
// that agrees with it most.

#include "merge/RecordingCapture.h"

#include <thread>

#include "modem/Recording.h"

namespace orbilog::merge {
namespace {

// How far past the previous row a row's characters are looked for: a frame's
// header, blank lines and a few lost rows.
constexpr std::size_t SearchWindow = 2000;
// Characters of the 60 that must agree: repairs change a few characters per
// field, never most of a row.
constexpr std::size_t LeastAgreeing = 40;
constexpr std::size_t ClearMatch = 50;

CharacterLlr DataAndParity(const modem::DemodCharacter& c) {
    CharacterLlr llr;
    for (std::size_t bit = 0; bit < llr.size(); ++bit) llr[bit] = c.BitLlr[bit + 1];  // after the start bit
    return llr;
}

}  // namespace

void AttachSoftDecisions(Capture& capture, std::span<const modem::DemodCharacter> characters) {
    std::size_t from = 0;
    for (CaptureFrame& frame : capture.Frames)
        for (CaptureRow& row : frame.Rows) {
            if (characters.size() < RowLength) return;
            const std::size_t last = std::min(characters.size() - RowLength, from + SearchWindow);
            std::size_t best = 0, bestAt = 0;
            for (std::size_t at = from; at <= last; ++at) {
                std::size_t agree = 0;
                for (std::size_t i = 0; i < RowLength; ++i)
                    agree += characters[at + i].Value == static_cast<unsigned char>(row.Text[i]);
                if (agree > best) {
                    best = agree;
                    bestAt = at;
                }
                if (best == RowLength) break;  // the row as received: none nearer can do better
                // A row's worth past a clear match lies the next row.
                if (best >= ClearMatch && at > bestAt + RowLength) break;
            }
            if (best < LeastAgreeing) continue;
            row.Soft.clear();
            for (std::size_t i = 0; i < RowLength; ++i) row.Soft.push_back(DataAndParity(characters[bestAt + i]));
            from = bestAt + RowLength;
        }
}

std::vector<RecordingCapture> ReadRecordingCaptures(const std::vector<std::string>& paths,
                                                    const std::vector<std::string>& names) {
    std::vector<RecordingCapture> results(paths.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] {
            std::string log;
            std::vector<modem::DemodCharacter> characters;
            const modem::DemodOutcome outcome = modem::DemodulateRecordingSoft(
                paths[i], [&](std::string_view line) { log.append(line); },
                [&](const modem::DemodCharacter& c) { characters.push_back(c); });
            RecordingCapture& result = results[i];
            result.Ok = outcome.Ok;
            result.Reason = outcome.Reason;
            if (!outcome.Ok) return;
            result.Result = ReadCapture(names[i], log);
            AttachSoftDecisions(result.Result, characters);
        });
    for (std::thread& thread : threads) thread.join();
    return results;
}

}  // namespace orbilog::merge
