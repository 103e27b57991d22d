#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace orbilog::cli {

// Writes to a stdio stream and checks every write and the final flush. After
// the first failure nothing more is written, and its reason is kept.
class CheckedOutput {
public:
    explicit CheckedOutput(std::FILE* stream) : stream_(stream) {}

    void Write(std::string_view text);

    // Flushes the stream. True when every write and the flush succeeded.
    bool Finish();

    // The reason of the first failure, as the system words it.
    const std::string& Failure() const { return failure_; }

private:
    void Fail(int error);

    std::FILE* stream_;
    std::string failure_;
};

}  // namespace orbilog::cli
