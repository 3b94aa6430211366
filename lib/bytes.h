// Little-endian field access on record buffers.
//
// Every data file of the BBS stores integers least significant byte first
// and text as counted strings (str[N]: a length byte, then N character
// bytes). Records are handled as plain byte buffers; these helpers are the
// only way fields are read or written, so no code ever casts a buffer to a
// structure and byte order never depends on the host.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tav {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

// Reads an integer of type T (u8 .. i64) stored little-endian at `offset`.
template <class T>
constexpr T GetLe(ConstBytes rec, std::size_t offset) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(rec[offset + i]) << (8 * i)));
  return static_cast<T>(v);
}

// Stores `value` little-endian at `offset`.
template <class T>
constexpr void PutLe(Bytes rec, std::size_t offset, T value) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  const U v = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) rec[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint8_t GetU8(ConstBytes r, std::size_t o) { return r[o]; }
inline std::uint16_t GetU16(ConstBytes r, std::size_t o) { return GetLe<std::uint16_t>(r, o); }
inline std::int16_t GetI16(ConstBytes r, std::size_t o) { return GetLe<std::int16_t>(r, o); }
inline std::uint32_t GetU32(ConstBytes r, std::size_t o) { return GetLe<std::uint32_t>(r, o); }
inline std::int32_t GetI32(ConstBytes r, std::size_t o) { return GetLe<std::int32_t>(r, o); }
inline std::uint64_t GetU64(ConstBytes r, std::size_t o) { return GetLe<std::uint64_t>(r, o); }
inline std::int64_t GetI64(ConstBytes r, std::size_t o) { return GetLe<std::int64_t>(r, o); }
inline bool GetBool8(ConstBytes r, std::size_t o) { return r[o] != 0; }

inline void PutU8(Bytes r, std::size_t o, std::uint8_t v) { r[o] = v; }
inline void PutU16(Bytes r, std::size_t o, std::uint16_t v) { PutLe(r, o, v); }
inline void PutI16(Bytes r, std::size_t o, std::int16_t v) { PutLe(r, o, v); }
inline void PutU32(Bytes r, std::size_t o, std::uint32_t v) { PutLe(r, o, v); }
inline void PutI32(Bytes r, std::size_t o, std::int32_t v) { PutLe(r, o, v); }
inline void PutU64(Bytes r, std::size_t o, std::uint64_t v) { PutLe(r, o, v); }
inline void PutI64(Bytes r, std::size_t o, std::int64_t v) { PutLe(r, o, v); }
inline void PutBool8(Bytes r, std::size_t o, bool v) { r[o] = v ? 1 : 0; }

// Text of the str[capacity] field at `offset`. A length byte above the
// capacity is cut to it, so a damaged field never reads past its own bytes.
inline std::string GetStr(ConstBytes rec, std::size_t offset, std::size_t capacity) {
  const std::size_t len = std::min<std::size_t>(rec[offset], capacity);
  return std::string(reinterpret_cast<const char*>(rec.data() + offset + 1), len);
}

// The same text, viewed in place: valid while `rec` is.
inline std::string_view StrView(ConstBytes rec, std::size_t offset, std::size_t capacity) {
  const std::size_t len = std::min<std::size_t>(rec[offset], capacity);
  return std::string_view(reinterpret_cast<const char*>(rec.data() + offset + 1), len);
}

// Assigns `text` to the str[capacity] field at `offset`, keeping its first
// `capacity` characters. Bytes of the field beyond the new length are left as
// they are: records the program builds start all zero, so they stay zero.
inline void PutStr(Bytes rec, std::size_t offset, std::size_t capacity, std::string_view text) {
  const std::size_t len = std::min(text.size(), capacity);
  rec[offset] = static_cast<std::uint8_t>(len);
  if (len != 0) std::memcpy(rec.data() + offset + 1, text.data(), len);
}

inline void ZeroBytes(Bytes rec, std::size_t offset, std::size_t count) {
  std::fill_n(rec.begin() + static_cast<std::ptrdiff_t>(offset), count, std::uint8_t{0});
}

inline void CopyBytes(Bytes to, std::size_t toOffset, ConstBytes from, std::size_t fromOffset, std::size_t count) {
  if (count != 0) std::memmove(to.data() + toOffset, from.data() + fromOffset, count);
}

}  // namespace tav
