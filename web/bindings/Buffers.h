#pragma once

// The memory the page and the module share: one input buffer the page
// fills, and the last result the page reads. Addresses cross the boundary as
// 32-bit offsets into the module's memory.

#include <cstdint>
#include <string>
#include <string_view>

#define ORBILOG_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace orbilog::web {

// The bytes the page put into the input buffer.
std::string_view Input(std::size_t size);
// Becomes the result the page reads next.
void SetOutput(std::string text);
std::string& Output();

inline std::uint32_t Address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace orbilog::web
