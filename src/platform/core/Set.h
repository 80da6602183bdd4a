// TSet<E>: the classic set of a small enumeration (up to 64 members).
//
// Sets are values: they compare, combine with + (union), - (difference) and
// * (intersection), and convert to and from a bit mask (bit n = ordinal n),
// which is how they are streamed and stored in property tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace plat {

[[noreturn]] void RaiseSetRangeError(int ordinal);

template <class E>
class TSet {
  static_assert(std::is_enum_v<E> || std::is_integral_v<E>, "TSet takes an enumeration or small integer type");

public:
  using Element = E;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) fBits |= Bit(e);
  }
  static constexpr TSet FromMask(uint64_t mask) {
    TSet s;
    s.fBits = mask;
    return s;
  }

  constexpr uint64_t Mask() const { return fBits; }
  constexpr bool Contains(E e) const { return (fBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return fBits == 0; }
  constexpr TSet& Include(E e) {
    fBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    fBits &= ~Bit(e);
    return *this;
  }
  // Number of members.
  constexpr int Count() const { return __builtin_popcountll(fBits); }

  constexpr TSet operator+(TSet o) const { return FromMask(fBits | o.fBits); }
  constexpr TSet operator-(TSet o) const { return FromMask(fBits & ~o.fBits); }
  constexpr TSet operator*(TSet o) const { return FromMask(fBits & o.fBits); }
  constexpr TSet operator+(E e) const { return FromMask(fBits | Bit(e)); }
  constexpr TSet operator-(E e) const { return FromMask(fBits & ~Bit(e)); }
  constexpr TSet& operator+=(TSet o) {
    fBits |= o.fBits;
    return *this;
  }
  constexpr TSet& operator-=(TSet o) {
    fBits &= ~o.fBits;
    return *this;
  }
  constexpr TSet& operator*=(TSet o) {
    fBits &= o.fBits;
    return *this;
  }
  constexpr TSet& operator+=(E e) { return Include(e); }
  constexpr TSet& operator-=(E e) { return Exclude(e); }
  // True when every member of this set is in `o` (classic <=).
  constexpr bool SubsetOf(TSet o) const { return (fBits & ~o.fBits) == 0; }
  constexpr bool operator==(const TSet&) const = default;

private:
  static constexpr uint64_t Bit(E e) {
    auto n = static_cast<int>(e);
    if (n < 0 || n >= 64) RaiseSetRangeError(n);
    return uint64_t{1} << n;
  }
  uint64_t fBits = 0;
};

}  // namespace plat
