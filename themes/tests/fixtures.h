// Small fixtures shared by the theme tests: theme records, theme files,
// file times and change observers that disturb a run at a chosen moment.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "lib/bytes.h"
#include "lib/os.h"
#include "lib/tests/scratch.h"
#include "themes/layouts.h"

namespace tav::themes::test {

inline std::string StrOf(const ThemeRecordA19& r, std::uint32_t offset) { return GetStr(r, offset, 80); }

// A 1.12 A19 theme record with the fields the directory step reads.
inline ThemeRecordA19 MakeTheme(const std::string& fileName, const std::string& name = "", const std::string& text = "",
                                const std::string& menus = "", const std::string& scripts = "") {
  ThemeRecordA19 r{};
  PutStr(r, 4, 20, fileName);
  PutStr(r, 25, 40, name);
  PutStr(r, 66, 80, text);
  PutStr(r, 147, 80, menus);
  PutStr(r, 228, 80, scripts);
  return r;
}

template <std::size_t N>
std::string Concat(const std::vector<std::array<std::uint8_t, N>>& records, const std::string& tail = "") {
  std::string out;
  for (const auto& r : records) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  return out + tail;
}

// Sets a file's modification time (Unix seconds).
inline void SetMtime(const std::string& path, std::int64_t unixSeconds) {
  struct timespec times[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline std::int64_t Mtime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Runs `act` once, before the first change whose path contains `trigger`;
// every change is let through.
class DisturbOnce : public os::ChangeObserver {
 public:
  DisturbOnce(std::string trigger, std::function<void()> act)
      : trigger_(std::move(trigger)), act_(std::move(act)), previous_(os::SetChangeObserver(this)) {}
  ~DisturbOnce() override { os::SetChangeObserver(previous_); }
  DisturbOnce(const DisturbOnce&) = delete;
  DisturbOnce& operator=(const DisturbOnce&) = delete;

  os::Code BeforeModify(const std::string& p) override { return See(p); }
  os::Code BeforeCreate(const std::string& p) override { return See(p); }
  os::Code BeforeRename(const std::string& from, const std::string&) override { return See(from); }
  os::Code BeforeUnlink(const std::string& p) override { return See(p); }
  os::Code BeforeMkdir(const std::string& p) override { return See(p); }
  os::Code BeforeRmdir(const std::string& p) override { return See(p); }
  os::Code BeforeSetTimes(const std::string& p) override { return See(p); }

 private:
  os::Code See(const std::string& path) {
    if (!done_ && path.find(trigger_) != std::string::npos) {
      done_ = true;
      act_();
    }
    return os::kOk;
  }

  std::string trigger_;
  std::function<void()> act_;
  os::ChangeObserver* previous_;
  bool done_ = false;
};

}  // namespace tav::themes::test
