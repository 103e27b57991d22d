#include "Buffers.h"

#include <memory>

namespace orbilog::web {
namespace {

struct Shared {
    std::unique_ptr<char[]> input;
    std::size_t inputCapacity = 0;
    std::string output;
};

Shared& State() {
    static Shared shared;
    return shared;
}

}  // namespace

std::string_view Input(std::size_t size) {
    Shared& s = State();
    return {s.input.get(), size <= s.inputCapacity ? size : s.inputCapacity};
}

void SetOutput(std::string text) { State().output = std::move(text); }

std::string& Output() { return State().output; }

}  // namespace orbilog::web

using namespace orbilog::web;

// Grown, never shrunk: a page feeds blocks of one size again and again.
ORBILOG_EXPORT(orbilog_input) std::uint32_t orbilog_input(std::uint32_t size) {
    auto& s = State();
    if (size > s.inputCapacity || !s.input) {
        // Float samples go here too: the buffer is aligned for them.
        const std::size_t capacity = size < 16 ? 16 : size;
        s.input.reset(new char[capacity]);
        s.inputCapacity = capacity;
    }
    return Address(s.input.get());
}

ORBILOG_EXPORT(orbilog_output) std::uint32_t orbilog_output() { return Address(State().output.data()); }

ORBILOG_EXPORT(orbilog_output_size) std::uint32_t orbilog_output_size() {
    return static_cast<std::uint32_t>(State().output.size());
}
