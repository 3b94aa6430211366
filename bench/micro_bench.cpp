// Micro benchmarks of the hot paths: CRC-64 of file names, field maps
// applied to user and scan records, and TFileBuffer reading and writing
// records.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/crc64.h"
#include "lib/filebuffer.h"
#include "bases/layouts.h"
#include "users/layouts.h"

namespace {

void BM_Crc64Str(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)), 'F');
  for (auto _ : state) benchmark::DoNotOptimize(tav::Crc64Str(name));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc64Str)->Arg(12)->Arg(70)->Arg(255);

void BM_UserFieldMap(benchmark::State& state) {
  std::vector<std::uint8_t> oldRec(tav::users::kRecUserDataA37.size, 0x31);
  std::vector<std::uint8_t> newRec(tav::users::kRecUserDataA39.size);
  for (auto _ : state) {
    tav::users::kUserA37ToA39.Apply(oldRec, newRec);
    benchmark::DoNotOptimize(newRec.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1536);
}
BENCHMARK(BM_UserFieldMap);

// A map of small records, as the scan files have them by the million: the
// cost per record of the rows themselves.
void BM_ScanFieldMap(benchmark::State& state) {
  std::vector<std::uint8_t> oldRec(tav::bases::kRecScanDataFile.size, 0x31);
  std::vector<std::uint8_t> newRec(tav::bases::kRecScanDataFileA49.size);
  for (auto _ : state) {
    tav::bases::kFileScanToA49.Apply(oldRec, newRec);
    benchmark::DoNotOptimize(newRec.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ScanFieldMap);

// A scratch file under the temporary directory, removed at the end.
std::string ScratchFile() {
  char pattern[] = "/tmp/tavrin-bench-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd >= 0) ::close(fd);
  return pattern;
}

void BM_FileBufferWriteThenRead(benchmark::State& state) {
  const std::string path = ScratchFile();
  const int records = 100000;
  std::vector<std::uint8_t> rec(121, 7);
  for (auto _ : state) {
    {
      tav::TFileBuffer out(8192);
      out.Open(path, 121, 4, 66);
      for (int i = 0; i < records; ++i) out.WriteRecord(rec.data());
    }
    tav::TFileBuffer in(8192);
    in.Open(path, 121, 1, 66);
    while (!in.EndOfFile()) in.ReadRecord(rec.data());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * records * 121 * 2);
}
BENCHMARK(BM_FileBufferWriteThenRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
