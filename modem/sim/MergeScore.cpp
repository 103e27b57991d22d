// orbilog-mergescore: a merged log scored against the log sent and against
// the captures it was merged from, field by field.
//
//   orbilog-mergescore SENT MERGED CAPTURE...
//       prints: fields right wrong-passing held lost
//   held: fields right in at least one capture; lost: of them, not right in
//   the merged log. A merge that keeps every field any capture got loses none.

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "FieldScore.h"

namespace {

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orbilog::modem::sim;
    if (argc < 4) {
        std::fputs("Usage: orbilog-mergescore SENT MERGED CAPTURE...\n", stderr);
        return 2;
    }
    const std::string sent = ReadAll(argv[1]);
    std::set<std::pair<std::size_t, int>> merged, held;
    const FieldScore score = ScoreFields(sent, ReadAll(argv[2]), {}, &merged);
    for (int i = 3; i < argc; ++i) {
        std::set<std::pair<std::size_t, int>> right;
        ScoreFields(sent, ReadAll(argv[i]), {}, &right);
        held.insert(right.begin(), right.end());
    }
    long lost = 0;
    for (const auto& field : held) lost += merged.count(field) == 0;
    std::printf("%ld %ld %ld %zu %ld\n", score.Fields, score.Right, score.WrongPassing, held.size(), lost);
    return 0;
}
