// Scratch directories for tests.
//
// Every test that touches the file system works inside a directory it made
// itself under the system's temporary directory and removes it afterwards.
// Nothing else is ever erased: the removal refuses any path that is not a
// scratch directory made by this class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The directory, with a trailing "/".
  const std::string& Root() const { return root_; }
  // Root() + relative.
  std::string Path(const std::string& relative) const { return root_ + relative; }

  void Write(const std::string& relative, const std::string& bytes) const;
  void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
  std::string Read(const std::string& relative) const;
  std::vector<std::uint8_t> ReadBytes(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;
  // Every path below the root ("a/", "a/b.txt"), sorted; the journal
  // directory is listed but not walked into.
  std::vector<std::string> List() const;

 private:
  std::string root_;
};

// Makes the scratch directory the working directory while it lives.
class InDir {
 public:
  explicit InDir(const std::string& dir);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  std::string previous_;
};

// Replaces the retry pause with a counter for the lifetime of the object.
class CountPauses {
 public:
  CountPauses();
  ~CountPauses();
  CountPauses(const CountPauses&) = delete;
  CountPauses& operator=(const CountPauses&) = delete;
  static int Count();
  static void Reset();
};

std::vector<std::uint8_t> Bytes(const std::string& s);

}  // namespace tav::test
