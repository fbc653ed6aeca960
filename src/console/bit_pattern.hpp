// The bits of a value as another type of the same size: std::bit_cast, which
// libc++ 14 (the web build's library) lacks, done by copying.
#pragma once

#include <cstring>
#include <type_traits>

namespace console {

template <typename To, typename From>
To BitPattern(const From& value) {
  static_assert(sizeof(To) == sizeof(From));
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To bits{};
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace console
