/*
 * Write and Finish both record only the first failure through Fail. Once one is recorded, further
 * writes are skipped and Finish reports false.
 */
#include "CheckedOutput.h"

#include <cerrno>
#include <cstring>

namespace orbilog::cli {

void CheckedOutput::Fail(int error) {
    // An errno of 0 gives no system reason, so a generic text is kept.
    if (failure_.empty()) failure_ = error != 0 ? std::strerror(error) : "output error";
}

void CheckedOutput::Write(std::string_view text) {
    if (!failure_.empty() || text.empty()) return;
    // errno is cleared first so a stale value is not reported as this write's reason.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Fail(errno);
}

bool CheckedOutput::Finish() {
    if (failure_.empty()) {
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) Fail(errno);
    }
    return failure_.empty();
}

}  // namespace orbilog::cli
