// Fixtures of the base-step tests: a data directory of its own, records
// built field by field, and ways to make the file system fail on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/bytes.h"
#include "lib/console.h"
#include "lib/os.h"
#include "lib/tests/scratch.h"

namespace tav::test {

using Record = std::vector<std::uint8_t>;

// A test whose data directory is a fresh scratch directory and whose
// console output is captured.
class BasesTest : public ::testing::Test {
 protected:
  BasesTest();
  ~BasesTest() override;

  CountPauses pauses;  // refused opens are retried without waiting
  ScratchDir dir;
  console::Capture console;
};

Record Zeros(std::size_t size);
// The records one after another.
Record Concat(std::initializer_list<Record> records);
Record Concat(const std::vector<Record>& records);
// `size` bytes of a pattern that starts at `seed`, for fields carried over
// unchanged.
Record Pattern(std::size_t size, std::uint8_t seed);

// "users.dat": one 1536-byte record per UserId, with other bytes set so that
// only the first 4 bytes can be taken for the id.
Record Users(std::initializer_list<std::int32_t> ids);
Record Users(const std::vector<std::int32_t>& ids);
// A message base of "mbases.dat" up to 1.12 A37.
Record MsgBaseA37(std::string_view fileName, std::string_view path, std::uint8_t scanDefaultA = 0,
                  std::uint8_t scanDefaultB = 0);
// A file base of "fbases.dat" up to 1.12 A37 and from 1.12 A39.
Record FileBaseA37(std::string_view fileName, std::uint8_t scanDefault = 0);
Record FileBaseA39(std::string_view fileName, std::string_view path);
// A file list record of 1.12 A47 naming `fileName`.
Record ListRecordA47(std::string_view fileName);

// The 8 bytes of `value`, least significant first.
Record U64Bytes(std::uint64_t value);

// The permission bits of a file, and setting them.
unsigned ModeOf(const std::string& path);
void SetMode(const std::string& path, unsigned mode);

// Refuses, with code 5, every change whose path (or rename source) is one of
// `paths`, of the kinds asked for, while it lives.
class RefuseChanges : public os::ChangeObserver {
 public:
  enum Kind : unsigned { kModify = 1, kCreate = 2, kRename = 4 };
  RefuseChanges(unsigned kinds, std::set<std::string> paths);
  ~RefuseChanges() override;
  RefuseChanges(const RefuseChanges&) = delete;
  RefuseChanges& operator=(const RefuseChanges&) = delete;

  os::Code BeforeModify(const std::string& path) override { return Check(kModify, path); }
  os::Code BeforeCreate(const std::string& path) override { return Check(kCreate, path); }
  os::Code BeforeRename(const std::string& from, const std::string&) override { return Check(kRename, from); }
  os::Code BeforeUnlink(const std::string&) override { return os::kOk; }
  os::Code BeforeMkdir(const std::string&) override { return os::kOk; }
  os::Code BeforeRmdir(const std::string&) override { return os::kOk; }
  os::Code BeforeSetTimes(const std::string&) override { return os::kOk; }

 private:
  os::Code Check(unsigned kind, const std::string& path) const;

  unsigned kinds_;
  std::set<std::string> paths_;
  os::ChangeObserver* previous_;
};

// Makes every write past `bytes` into any file fail (as on a full disk)
// while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t savedSoft_;
  void (*savedHandler_)(int);
};

}  // namespace tav::test
