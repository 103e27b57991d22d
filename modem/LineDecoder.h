#pragma once

// Lines of the raw log from received characters: frame headers found by
// their known characters, rows whose fields are decided as a whole where the
// row's line ends are in place at both ends, and every other line written as
// received, with any field in it that would pass made to fail.

#include <cstdint>
#include <deque>
#include <string>

#include "CharacterSync.h"
#include "FieldDecision.h"

namespace orbilog::modem::detail {

struct LineOptions {
    double FieldPosterior = 0.99;  // a field is decided only this sure
    double OtherWeight = 1e-3;     // see FieldPrior
    double Corruption = 1e-3;      // see FieldPrior
    bool RowStructure = true;      // a row's channels run j0..j9
    double HeaderLimit = 20;       // the header's 18 known characters may fall this short (natural log)
    double StampPosterior = 0.99;  // a stamp digit below this is written '?'
};

struct LineCounts {
    std::uint64_t Characters = 0;
    std::uint64_t Headers = 0;
    std::uint64_t Rows = 0;           // rows with their line ends in place
    std::uint64_t Fields = 0;         // fields of those rows
    std::uint64_t PassingFields = 0;  // of them, written to pass
    std::uint64_t GoodCharacters = 0; // framing and parity as received
};

class LineDecoder {
public:
    explicit LineDecoder(const LineOptions& options = {});

    void Add(const SoftCharacter& c);
    // The end of the characters: what is pending is written as received.
    void Finish();

    // Text of complete lines so far (and, after Finish, of the last one);
    // the caller takes it away.
    std::string& Text() { return text_; }
    const LineCounts& Counts() const { return counts_; }

private:
    struct Received {
        SoftCharacter Soft;
        CharacterLogs Logs;  // log-probabilities of the 128 values
        unsigned char Hard;
    };

    void Process(bool final);
    double HeaderScore(std::size_t at) const;
    bool LineEndAt(std::size_t at) const;
    double PairProbability(std::size_t at, unsigned char first, unsigned char second, double prior) const;
    void WriteHeader();
    void WriteRow();
    void WriteAsReceived(std::size_t count);
    void Consume(std::size_t count);

    LineOptions options_;
    std::deque<Received> pending_;
    std::string text_;
    LineCounts counts_;
    bool cleanStart_ = false;  // the last line end was in place
    int rowIndex_ = -1;        // rows since the last header, -1 before one
};

}  // namespace orbilog::modem::detail
