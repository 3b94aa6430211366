// File helpers and result checks of the fuzz targets (see fixture.h).
#include "fuzz/fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/sandbox.h"
#include "lib/console.h"
#include "lib/prefix.h"

namespace tav::fuzz {

namespace fs = std::filesystem;

// Sets up and checks the cases of the fuzz targets, and ends the process with abort on the first
// thing that is wrong, which libFuzzer records as a failing input. A case begins with FreshCase,
// which makes an empty directory current, so the relative paths given to PlaceInput and the file
// helpers land there. UsePaths resets the shared prefix, and StartCapture and EndCapture bracket
// the calls whose output is wanted. The comparison functions report through Finding and so return
// only when there is nothing to report.
void Finding(const std::string& what) {
  std::fprintf(stderr, "\n==== FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string FreshCase() {
  const std::string dir = ScratchRoot() + "case/";
  // The recursive delete below acts on this path, so it is held to /tmp/ before anything is
  // removed.
  Expect(dir.size() > 6 && dir.rfind("/tmp/", 0) == 0, "the case directory is not under the scratch root");
  // The previous case left its own directory current, and that is about to be deleted.
  if (::chdir(ScratchRoot().c_str()) != 0) Finding("cannot enter the scratch root");
  std::error_code ignored;
  // A case may leave entries without write permission for their owner;
  // as root that stops nothing, and the scratch root is a private tmpfs.
  fs::remove_all(dir, ignored);
  fs::create_directory(dir);
  if (::chdir(dir.c_str()) != 0) Finding("cannot enter the case directory");
  return dir;
}

void UsePaths(std::string_view dataPath, std::string_view systemPath) {
  // A process runs many cases, so fields set by an earlier one are cleared first.
  Prefix() = ConfigPrefix{};
  Prefix().SetDataPath(dataPath);
  Prefix().SetSystemPath(systemPath);
}

Standing StandingFrom(std::uint8_t byte) {
  // Remainders 0 to 12 give a plain file, 13 cases in 16; byte 46 leaves 14 and gives a directory.
  switch (byte % 16) {
    case 13:
      return Standing::Missing;
    case 14:
      return Standing::Directory;
    case 15:
      return Standing::Fifo;
    default:
      return Standing::File;
  }
}

void PlaceInput(const std::string& path, Standing standing, std::string_view bytes) {
  switch (standing) {
    case Standing::File:
      WriteFile(path, bytes);
      break;
    case Standing::Missing:
      break;
    case Standing::Directory:
      MakeDirs(path);
      break;
    case Standing::Fifo:
      MakeFifo(path);
      break;
  }
}

// The caller's string must live until EndCapture, which puts the returned pointer back in place.
std::string* StartCapture(std::string& text) { return console::SetCapture(&text); }
void EndCapture(std::string* previous, const std::string& text) {
  console::SetCapture(previous);
  Trace("---- console:\n" + text + "---- end of console");
}

void WriteFile(const std::string& path, std::string_view bytes) {
  const fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  // Opening a FIFO to write would wait for a reader.
  if (fs::exists(fs::symlink_status(p)) && !IsFile(path)) Finding("the fixture file " + path + " is no plain file");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Finding("cannot write the fixture file " + path);
}

void WriteFile(const std::string& path, const Record& bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool ReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Tested before opening, since opening a FIFO to read would wait for a writer.
  if (!IsFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string ReadFileOr(const std::string& path, const std::string& otherwise) {
  std::string bytes;
  return ReadFile(path, bytes) ? bytes : otherwise;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a plain file does not count as one.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeDirs(const std::string& path) { fs::create_directories(path); }

void MakeFifo(const std::string& path) {
  const fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  if (::mkfifo(path.c_str(), 0644) != 0) Finding("cannot make the FIFO " + path);
}

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), dir).string();
    // is_directory follows links, so the second test keeps a link to a directory from getting the
    // slash.
    if (it->is_directory() && !it->is_symlink()) rel += "/";
    out.push_back(rel);
  }
  return out;
}

void KeepPathRelative(std::uint8_t* field, std::uint32_t capacity) {
  // The byte before the text is its length; the whole capacity is rewritten, whatever that length
  // says.
  std::uint8_t* text = field + 1;
  if (text[0] == '/') text[0] = '_';
  // Breaks up pairs of dots from the left: "../x" becomes "._/x", and "..." becomes "._." because
  // the third dot now follows an underscore.
  for (std::uint32_t i = 1; i < capacity; ++i)
    if (text[i] == '.' && text[i - 1] == '.') text[i] = '_';
}

void KeepPathRelative(Record& rec, const layout::Field& field) {
  for (std::uint32_t i = 0; i < field.type.count; ++i)
    KeepPathRelative(rec.data() + field.offset + i * field.type.elemSize, field.type.capacity);
}

std::vector<Record> WholeRecords(std::string_view bytes, std::uint32_t size) {
  std::vector<Record> records;
  // The size must not be 0, or the loop would not end. 25 bytes in records of 10 give two, and the
  // last 5 bytes are left out.
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return records;
}

std::string Concat(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out.append(r.begin(), r.end());
  return out;
}

void ExpectRecord(const std::string& what, const Record& expected, const Record& got,
                  const std::vector<layout::Field>& skip) {
  // Compared first because the loop below indexes both records up to the expected length.
  if (expected.size() != got.size())
    Finding(what + ": " + std::to_string(got.size()) + " bytes, expected " + std::to_string(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    bool skipped = false;
    for (const layout::Field& f : skip) skipped = skipped || (i >= f.offset && i < f.End());
    if (!skipped && expected[i] != got[i])
      Finding(what + ": byte " + std::to_string(i) + " is " + std::to_string(got[i]) + ", expected " +
              std::to_string(expected[i]));
  }
}

void ExpectCleanString(const std::string& what, const layout::Field& field, const Record& rec) {
  for (std::uint32_t e = 0; e < field.type.count; ++e) {
    const std::uint32_t at = field.offset + e * field.type.elemSize;
    const std::uint32_t length = rec[at];
    if (length > field.type.capacity)
      Finding(what + ": the str field at " + std::to_string(at) + " holds length " + std::to_string(length) +
              " over its capacity");
    // With an element of 21 bytes at 100 and length 5, the text is bytes 101 to 105, and 106 to
    // 120 must be zero.
    for (std::uint32_t i = at + 1 + length; i < at + field.type.elemSize; ++i)
      if (rec[i] != 0)
        Finding(what + ": the str field at " + std::to_string(at) + " has a stray byte at " + std::to_string(i) +
                " behind its text");
  }
}

void Trace(const std::string& what) {
  static const bool on = std::getenv("TAVRIN_FUZZ_TRACE") != nullptr;
  if (on) std::fprintf(stderr, "%s\n", what.c_str());
}

std::string Describe(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so an escape in the output cannot be mistaken for text; a
    // newline becomes \x0A.
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  return out;
}

}  // namespace tav::fuzz
