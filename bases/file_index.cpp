// The list indexes of 1.12: beside each file base's list (".dir") an index
// (".dfx") holding, for each list record in order, the CRC-64 of the listed
// file's upper-cased name, so that a name is found without reading the
// list. The lists themselves are only read.
#include <array>
#include <string>

#include "bases/base_files.h"
#include "bases/layouts.h"
#include "bases/steps.h"
#include "lib/console.h"
#include "lib/crc64.h"
#include "lib/filebuffer.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/strings.h"

namespace tav {
namespace {

using namespace bases;

constexpr layout::Field kListFileName = kRecFileListDataA47["FileName"];
constexpr layout::Field kIndexCrc = kRecFileIndexData["NameCrc"];
static_assert(kListFileName.offset == 0 && kListFileName.type.capacity == 70);
static_assert(kIndexCrc.offset == 0 && kIndexCrc.size == 8);

// The buffers: the lists are the big files here, so they get the largest.
constexpr std::int32_t kBaseListBuffer = 8192;
constexpr std::int32_t kFileListBuffer = 16384;
constexpr std::int32_t kIndexBuffer = 4096;

// The index of one base; empty when it was written (or the base has no list
// or no index could be created, which is not an error), else the error text.
// A trailing partial list record names no file and gets no entry, so the
// index always describes the list's whole records.
std::string IndexFileBase(ConstBytes fileBase) {
  const std::string listName = FileBaseFile(fileBase, kFileBaseFileNameA37, ".dir");
  const std::string indexName = FileBaseFile(fileBase, kFileBaseFileNameA37, ".dfx");
  TFileBuffer list(kFileListBuffer);
  if (!list.Open(listName, kRecFileListDataA47.size, 1, kOpenReadWriteShared)) return {};
  TFileBuffer index(kIndexBuffer);
  if (!index.Open(indexName, kRecFileIndexData.size, 4, kOpenReadWriteShared)) return {};
  std::array<std::uint8_t, kRecFileListDataA47.size> record{};
  std::array<std::uint8_t, kRecFileIndexData.size> entry{};
  while (!list.EndOfFile() && list.FirstError() == 0 && index.FirstError() == 0) {
    if (!list.ReadRecord(record.data())) break;
    PutU64(entry, kIndexCrc.offset, Crc64Str(UpperStr(Text(record, kListFileName))));
    index.WriteRecord(entry.data());
  }
  index.Close();
  list.Close();
  if (list.FirstError() == 0 && index.FirstError() == 0) return {};
  // An index that misses entries would misdirect every lookup after the
  // gap: no index at all is what a base without a list has.
  EraseFile(indexName);
  return list.FirstError() != 0 ? "ERROR READING " + listName : "ERROR WRITING " + indexName;
}

}  // namespace

void CreateFileIndexes() {
  console::Label("Creating filebase list indexes           : ");
  TFileBuffer bases(kBaseListBuffer);
  if (bases.Open(DataFile("fbases.dat"), kRecFileBaseDataA37.size, 1, kOpenReadWriteShared)) {
    std::array<std::uint8_t, kRecFileBaseDataA37.size> base{};
    // A trailing partial record of "fbases.dat" is not a base: the read
    // would leave the previous record's bytes behind the fragment.
    while (!bases.EndOfFile() && bases.ReadRecord(base.data()) && bases.FirstError() == 0) {
      if (const std::string failure = IndexFileBase(base); !failure.empty()) {
        console::Line(failure);
        return;
      }
    }
    if (bases.FirstError() != 0) {
      console::Line("ERROR READING FBASES.DAT");
      return;
    }
  }
  console::Line("DONE");
}

}  // namespace tav
