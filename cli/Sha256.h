#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbilog::cli {

// SHA-256 over bytes given in pieces of any size.
class Sha256 {
public:
    // Fast uses the processor's SHA instructions where it has them.
    enum class Engine { Fast, Portable };
    explicit Sha256(Engine engine = Engine::Fast);

    void Update(std::string_view bytes);
    // The digest as 64 lowercase hexadecimal digits. Call once, at the end.
    std::string HexDigest();

private:
    void Compress(const unsigned char* blocks, std::size_t count);

    bool hardware_;
    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;  // bytes so far
};

std::string Sha256Hex(std::string_view bytes);

}  // namespace orbilog::cli
