// Execution of field-map rows and change-table rows.
#include "lib/layout.h"

#include "lib/dates.h"

namespace tav::layout {
namespace {

// Fields of 1, 2, 4 and 8 bytes (nearly all of them) take a fixed-size path.
std::uint64_t ReadUnsigned(ConstBytes rec, std::uint32_t offset, std::uint32_t size) {
  switch (size) {
    case 1: return rec[offset];
    case 2: return GetLe<std::uint16_t>(rec, offset);
    case 4: return GetLe<std::uint32_t>(rec, offset);
    case 8: return GetLe<std::uint64_t>(rec, offset);
    default: break;
  }
  // Other widths are assembled low byte first: for size 3, bytes 01 02 03 give 0x030201. Size 0
  // gives 0, and sizes above 8 must not get here, since the shift would reach 64 bits.
  std::uint64_t v = 0;
  for (std::uint32_t i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(rec[offset + i]) << (8 * i);
  return v;
}

// Stores the low `size` bytes of `v`, lowest first, and drops the rest without notice. A DosToUnix
// row into a 32-bit field depends on that cut.
void WriteUnsigned(Bytes rec, std::uint32_t offset, std::uint32_t size, std::uint64_t v) {
  switch (size) {
    case 1: rec[offset] = static_cast<std::uint8_t>(v); return;
    case 2: PutLe(rec, offset, static_cast<std::uint16_t>(v)); return;
    case 4: PutLe(rec, offset, static_cast<std::uint32_t>(v)); return;
    case 8: PutLe(rec, offset, v); return;
    default: break;
  }
  for (std::uint32_t i = 0; i < size; ++i) rec[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void CopyField(Bytes to, std::uint32_t toOffset, ConstBytes from, std::uint32_t fromOffset, std::uint32_t size) {
  if (size <= 8) {
    WriteUnsigned(to, toOffset, size, ReadUnsigned(from, fromOffset, size));
    return;
  }
  CopyBytes(to, toOffset, from, fromOffset, size);
}

// Flipping the sign bit and then subtracting it carries a negative value through the upper bytes.
// For size 2, 0xFFFE becomes 0x7FFE, and minus 0x8000 that is 0xFFFFFFFFFFFFFFFE (-2); 0x0005
// comes back as 5. `size` must be at least 1.
std::uint64_t SignExtendValue(std::uint64_t v, std::uint32_t size) {
  if (size >= 8) return v;
  const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
  return (v ^ sign) - sign;
}

}  // namespace

// Checks nothing at run time: kinds, widths and counts were settled by CheckMove when the map was
// built.
void ApplyMove(const ResolvedMove& m, ConstBytes oldRec, Bytes newRec) {
  const Field& to = m.to;
  const Field& from = m.from;
  switch (m.op) {
    case Op::Copy:
      CopyField(newRec, to.offset, oldRec, from.offset, to.size);
      break;
    case Op::Str:
      // Each side steps by its own element size, so arrays may differ in capacity: str(30)
      // elements lie 31 bytes apart, str(40) elements 41.
      for (std::uint32_t i = 0; i < to.type.count; ++i)
        PutStr(newRec, to.offset + i * to.type.elemSize, to.type.capacity,
               StrView(oldRec, from.offset + i * from.type.elemSize, from.type.capacity));
      break;
    case Op::ZeroExtend:
      WriteUnsigned(newRec, to.offset, to.size, ReadUnsigned(oldRec, from.offset, from.size));
      break;
    case Op::SignExtend:
      WriteUnsigned(newRec, to.offset, to.size,
                    SignExtendValue(ReadUnsigned(oldRec, from.offset, from.size), from.size));
      break;
    case Op::DosToUnix:
      WriteUnsigned(newRec, to.offset, to.size, static_cast<std::uint64_t>(DosToUnix64(GetU32(oldRec, from.offset))));
      break;
    case Op::DateToJulian:
      WriteUnsigned(newRec, to.offset, to.size,
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(
                        DateStrToJulian(GetStr(oldRec, from.offset, from.type.capacity)))));
      break;
    case Op::Const:
      WriteUnsigned(newRec, to.offset, to.size, m.value);
      break;
    case Op::Zero:
      ZeroBytes(newRec, to.offset, to.size);
      break;
    // The field keeps the zeros FieldMap::Apply wrote first, until the step's own code fills it.
    case Op::SetByStep:
      break;
  }
}

void ApplyChange(const ResolvedChange& c, Bytes rec) {
  switch (c.what) {
    case Change::What::ZeroRange:
      ZeroBytes(rec, c.offset, c.length);
      break;
    case Change::What::Set:
      // `length` is the field's width here, filled in by MakePatch; the table row itself carries
      // 0.
      WriteUnsigned(rec, c.offset, c.length, c.value);
      break;
    case Change::What::StrFrom: {
      // `value` holds the source field's offset. The text is copied out before `rec` is written,
      // and it includes whatever earlier rows of the patch put there.
      const std::string text = GetStr(rec, static_cast<std::size_t>(c.value), c.sourceCapacity);
      // A string assignment writes the length byte and the text only;
      // characters behind the new length keep whatever they held.
      PutStr(rec, c.offset, c.capacity, text);
      break;
    }
    case Change::What::SetText:
      PutStr(rec, c.offset, c.capacity, c.text);
      break;
  }
}

}  // namespace tav::layout
