// TFileBuffer driven by a sequence of operations chosen by the input (open
// in every mode, record and block reads and writes of every size, end of
// file, close, destruction) against a model: a byte vector standing for
// the file and a position. Every read is checked against the model, the
// window's fields against their invariants, and the file on disk against
// the model whenever the buffer lets go of it.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <memory>
#include <string>

#include "fuzz/fixture.h"
#include "fuzz/sandbox.h"
#include "lib/filebuffer.h"

namespace tav::fuzz {
namespace {

// Each operation is carried out twice, on a real TFileBuffer and on the in-memory Model, and the
// two must agree. Run owns both: Start places the file, Step draws one operation from the input,
// performs it and then runs CheckWindow, and Finish closes the buffer and compares the file a last
// time. The model takes its new state from the operation's own rules, not from what the buffer
// reported, so a wrong answer cannot spread into the expectation.
constexpr const char* kName = "records.dat";
constexpr std::uint8_t kAccess = 66;

// The file as the program must see it.
struct Model {
  bool exists = false;
  bool regular = false;
  std::string bytes;
  bool open = false;
  std::int64_t pos = 0;
  std::int32_t recSize = 1;
  bool wrote = false;         // written since the open
  std::int32_t firstError = 0;

  // A position past the end leaves nothing to read: 10 bytes at position 15 give 0, not -5.
  std::int64_t Available() const { return std::max<std::int64_t>(static_cast<std::int64_t>(bytes.size()) - pos, 0); }
  void Write(const std::string& data) {
    if (!open || data.empty()) return;
    const auto end = static_cast<std::size_t>(pos) + data.size();
    // A write beyond the end fills the gap with zeros: 3 bytes at position 15 of a 10-byte file
    // make it 18 long, with bytes 10 to 14 zero.
    if (bytes.size() < end) bytes.resize(end, '\0');
    bytes.replace(static_cast<std::size_t>(pos), data.size(), data);
    pos = static_cast<std::int64_t>(end);
    wrote = true;
  }
};

class Run {
 public:
  Run(FuzzedDataProvider& in, std::int32_t bufSize) : in_(in), bufSize_(bufSize), buffer_(new TFileBuffer(bufSize)) {}

  void Start() {
    Trace("buffer of " + std::to_string(bufSize_));
    switch (StandingFrom(in_.ConsumeIntegral<std::uint8_t>())) {
      case Standing::File:
        // Up to three buffers and 64 bytes, so the window has to move to cover a longer file.
        model_.bytes = in_.ConsumeRandomLengthString(static_cast<std::size_t>(bufSize_) * 3 + 64);
        WriteFile(kName, model_.bytes);
        model_.exists = model_.regular = true;
        break;
      case Standing::Missing:
        break;
      case Standing::Directory:
        MakeDirs(kName);
        model_.exists = true;
        break;
      case Standing::Fifo:
        MakeFifo(kName);
        model_.exists = true;
        break;
    }
  }

  void Step() {
    switch (in_.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
        Open();
        break;
      case 1:
      case 2:
        ReadRecord();
        break;
      case 3:
        WriteRecord();
        break;
      case 4:
        ReadBlock();
        break;
      case 5:
        WriteBlock();
        break;
      case 6:
        Close();
        break;
      default:
        Recreate();
        break;
    }
    CheckWindow();
  }

  void Finish() {
    Close();
    // CloseModel compares only while the model is open; this also covers a file that a failed open
    // created or emptied.
    Expect(!model_.regular || ReadFileOr(kName) == model_.bytes, "TFileBuffer: the file is not what was written");
  }

 private:
  void Open() {
    // Modes 0 and 5 and record sizes 0 and bufSize_ + 1 lie just outside what OpenModel accepts,
    // so refusals are tried as well.
    const int mode = in_.ConsumeIntegralInRange<int>(0, 5);
    const std::int32_t recSize = in_.ConsumeIntegralInRange<std::int32_t>(0, bufSize_ + 1);
    std::int64_t start = 0;
    if (in_.ConsumeIntegral<std::uint8_t>() % 4 == 0)
      start = in_.ConsumeIntegralInRange<std::int64_t>(-2, static_cast<std::int64_t>(model_.bytes.size()) + bufSize_);
    // An open object is closed first; the file is compared at the next
    // explicit close, since this open may already change it.
    model_.open = false;
    model_.recSize = recSize;  // set first, whether the open succeeds or not
    const bool ok = buffer_->Open(kName, recSize, static_cast<std::uint8_t>(mode), kAccess, start);
    Trace("Open(mode " + std::to_string(mode) + ", record " + std::to_string(recSize) + ", start " +
          std::to_string(start) + ") = " + std::to_string(ok) + ", file of " + std::to_string(model_.bytes.size()));
    Expect(ok == OpenModel(mode, recSize, start), "TFileBuffer::Open(mode " + std::to_string(mode) + ", record size " +
                                                      std::to_string(recSize) + ", start " + std::to_string(start) +
                                                      ") returned " + (ok ? "true" : "false"));
    model_.firstError = 0;
  }

  // The outcome of an open, applied to the model; false when it must fail.
  bool OpenModel(int mode, std::int32_t recSize, std::int64_t start) {
    // Bad arguments are refused before the file is touched, so its bytes stay as they were.
    if (recSize < 1 || recSize > bufSize_ || mode < 1 || mode > 4) return false;
    // Mode 4 starts with an empty file each time, modes 2 and 3 create one only where nothing
    // exists, and mode 1 never creates.
    if (mode == 4 || (!model_.exists && (mode == 2 || mode == 3))) {
      if (model_.exists && !model_.regular) return false;
      model_.exists = model_.regular = true;
      model_.bytes.clear();
    }
    if (!model_.regular) return false;
    model_.pos = mode == 3 ? static_cast<std::int64_t>(model_.bytes.size()) : 0;
    // Checked only after the file may have been created or emptied, because a negative start fails
    // the open but leaves that change on disk.
    if (start < 0) return false;
    // A start other than zero overrides the mode's own position, even the end of file of mode 3.
    if (start != 0) model_.pos = start;
    model_.open = true;
    model_.wrote = false;
    return true;
  }

  void ReadRecord() {
    const auto size = static_cast<std::size_t>(model_.recSize);
    std::string record(size, '\xCC');
    const bool ok = buffer_->ReadRecord(record.data());
    Trace("ReadRecord at " + std::to_string(model_.pos) + " = " + std::to_string(ok));
    // With 16-byte records and 10 bytes left, n is 10: the read must report false, yet deliver
    // those 10 and move the position by 10. After a refused open with record size 0, both n and
    // size are 0 and the result must be true.
    const auto n = model_.open ? static_cast<std::size_t>(std::min<std::int64_t>(model_.recSize, model_.Available())) : 0;
    Expect(ok == (n == size), "TFileBuffer::ReadRecord result at " + std::to_string(model_.pos));
    // A short record fills the start of the caller's record; the rest stays.
    const std::string want = model_.bytes.substr(static_cast<std::size_t>(std::min<std::int64_t>(model_.pos, static_cast<std::int64_t>(model_.bytes.size()))), n) +
                             std::string(size - n, '\xCC');
    Expect(record == want, "TFileBuffer::ReadRecord delivered the wrong bytes at " + std::to_string(model_.pos));
    model_.pos += static_cast<std::int64_t>(n);
  }

  void WriteRecord() {
    const std::string record = Bytes(static_cast<std::size_t>(model_.recSize));
    buffer_->WriteRecord(record.data());
    Trace("WriteRecord at " + std::to_string(model_.pos));
    model_.Write(record);
  }

  void ReadBlock() {
    std::int32_t count = in_.ConsumeIntegralInRange<std::int32_t>(-2, bufSize_ * 2 + 2);
    // Counts close to INT32_MAX would overflow a 32-bit sum with the position or the buffer's
    // fields.
    if (in_.ConsumeIntegral<std::uint8_t>() % 16 == 0) count = INT32_MAX - in_.ConsumeIntegralInRange<std::int32_t>(0, 4);
    // Exactly as many bytes as may be delivered, so a byte more is caught.
    const std::int64_t most = model_.open ? std::min<std::int64_t>({count, bufSize_, model_.Available()}) : 0;
    // The smallest limit wins: buffer 16, count 34 and 20 bytes left give 16. A negative count
    // gives 0.
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(most, 0));
    std::unique_ptr<char[]> block(new char[n == 0 ? 1 : n]);
    std::int32_t delivered = -1;
    buffer_->ReadBlock(block.get(), count, delivered);
    Trace("ReadBlock(" + std::to_string(count) + ") at " + std::to_string(model_.pos) + " = " + std::to_string(delivered));
    Expect(delivered == static_cast<std::int32_t>(n), "TFileBuffer::ReadBlock(" + std::to_string(count) + ") delivered " +
                                                          std::to_string(delivered) + ", expected " + std::to_string(n));
    // The test for 0 must come first, since substr throws when the position is past the end.
    Expect(n == 0 || std::string(block.get(), n) == model_.bytes.substr(static_cast<std::size_t>(model_.pos), n),
           "TFileBuffer::ReadBlock delivered the wrong bytes at " + std::to_string(model_.pos));
    model_.pos += static_cast<std::int64_t>(n);
  }

  void WriteBlock() {
    std::int32_t count = in_.ConsumeIntegralInRange<std::int32_t>(0, bufSize_);
    // Beyond the buffer is outside the contract: refused, and noted.
    if (in_.ConsumeIntegral<std::uint8_t>() % 16 == 0) count = bufSize_ + 1;
    const std::string block = Bytes(static_cast<std::size_t>(count));
    buffer_->WriteBlock(block.data(), count);
    Trace("WriteBlock(" + std::to_string(count) + ") at " + std::to_string(model_.pos));
    if (count > bufSize_) {
      // Only the first error since the open is kept, and a closed buffer notes none.
      if (model_.open && model_.firstError == 0) model_.firstError = kDiskWriteError;
      return;
    }
    model_.Write(block);
  }

  void Close() {
    Trace("Close");
    // The buffer must write out its pending bytes before CloseModel reads the file.
    buffer_->Close();
    CloseModel();
  }

  void Recreate() {
    Trace("Recreate");
    buffer_.reset(new TFileBuffer(bufSize_));  // the destructor writes what is pending
    CloseModel();
    model_.recSize = 1;  // a new object's record size
  }

  void CloseModel() {
    if (model_.open) {
      model_.open = false;
      const std::string disk = ReadFileOr(kName);
      Expect(disk == model_.bytes, "TFileBuffer: after the close the file holds \"" + Describe(disk) +
                                       "\", expected \"" + Describe(model_.bytes) + "\"");
    }
  }

  void CheckWindow() {
    if (!model_.open) return;
    const TFileBuffer& b = *buffer_;
    Expect(0 <= b.BufPos() && b.BufPos() <= b.BufCount() && b.BufCount() <= b.BufSize(),
           "TFileBuffer: the window's fields are out of order");
    Expect(b.BufStart() + b.BufPos() == model_.pos, "TFileBuffer: the position is " +
                                                        std::to_string(b.BufStart() + b.BufPos()) + ", expected " +
                                                        std::to_string(model_.pos));
    Expect(b.FirstError() == model_.firstError, "TFileBuffer: FirstError is " + std::to_string(b.FirstError()));
    const bool eof = b.EndOfFile();
    const bool atEnd = model_.pos >= static_cast<std::int64_t>(model_.bytes.size());
    Expect(!eof || atEnd, "TFileBuffer: EndOfFile before the end of the file");
    // After a write EndOfFile may still say false at the end, so equality is demanded only of a
    // file that was just read.
    if (!model_.wrote) Expect(eof == atEnd, "TFileBuffer: EndOfFile is false at the end of a file only read");
  }

  std::string Bytes(std::size_t n) {
    std::string s = in_.ConsumeBytesAsString(n);
    // Pads when the input runs out, because the buffer takes the full length from the pointer.
    s.resize(n, 'w');
    return s;
  }

  FuzzedDataProvider& in_;
  std::int32_t bufSize_;
  std::unique_ptr<TFileBuffer> buffer_;
  Model model_;
};

std::int32_t BufferSize(FuzzedDataProvider& in) {
  static constexpr std::int32_t kSizes[] = {1, 2, 3, 7, 16, 121, 4096, 8192};
  const auto pick = in.ConsumeIntegral<std::uint8_t>();
  // An even byte picks from the table: 6 gives index 3, a buffer of 7 bytes. An odd one leads to a
  // size from 1 to 300.
  if (pick % 2 == 0) return kSizes[(pick / 2) % std::size(kSizes)];
  return in.ConsumeIntegralInRange<std::int32_t>(1, 300);
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav::fuzz;
  FuzzedDataProvider in(data, size);
  FreshCase();
  Run run(in, BufferSize(in));
  run.Start();
  // Stops at the end of the input, where each further step would only draw the lowest values, a
  // refused Open in mode 0.
  for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) run.Step();
  run.Finish();
  return 0;
}
