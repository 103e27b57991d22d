#pragma once

#include <string_view>

namespace orbilog {

// The 60-character layout test a row must pass to be decoded: the second
// digits of the channel numbers of fields 0, 2, 5 and 9 read 0, 2, 5 and 9.
// item holds at least 60 characters.
constexpr bool PassesLayoutTest(std::string_view item) {
    return item[1] == '0' && item[13] == '2' && item[31] == '5' && item[55] == '9';
}

}  // namespace orbilog
