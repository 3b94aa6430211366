// The command line of tavrin-sample.
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sample.h"

namespace tav::sample {
namespace {

// Turns the argument list into an Options value and a directory name. ParseArguments walks the
// arguments once the sizes are settled and passes each option that takes a value to Apply, which
// looks it up in a table of counts or handles the seed and the revision itself. The first error
// ends the parse, and the caller's Options change only when the whole line is accepted.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks, takes no plus sign and reports a number too large for T. It stops
  // at the first character that is no digit, so "12x" yields 12 with ptr short of end and is
  // refused.
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

struct CountOption {
  std::string_view name;
  // A member pointer lets one loop set any 32-bit count; the 64-bit seed does not fit this type
  // and has its own branch in Apply.
  std::uint32_t Options::*field;
};

constexpr CountOption kCounts[] = {
    {"--users", &Options::users},           {"--msgbases", &Options::msgBases},
    {"--filebases", &Options::fileBases},   {"--files", &Options::filesPerBase},
    {"--themes", &Options::themes},         {"--theme-files", &Options::themeFiles},
    {"--missing-percent", &Options::missingPercent},
};

// Applies the option `name` with its value; false when it is none of ours
// or the value is not what it takes.
bool Apply(std::string_view name, const std::string& value, Options& o, std::string& error) {
  for (const CountOption& c : kCounts) {
    if (name != c.name) continue;
    if (ParseNumber(value, o.*c.field)) return true;
    error = std::string(name) + " takes a whole number, not \"" + value + "\"";
    return false;
  }
  if (name == "--seed") {
    if (ParseNumber(value, o.seed)) return true;
    error = "--seed takes a whole number, not \"" + value + "\"";
    return false;
  }
  if (name == "--revision") {
    if (IsKnownRevision(value)) {
      o.revision = value;
      return true;
    }
    error = "unknown revision \"" + value + "\"";
    return false;
  }
  error = "unknown option " + std::string(name);
  return false;
}

// Unknown options count as taking a value, which leaves it to Apply to reject them by name.
bool TakesValue(std::string_view arg) { return arg != "--absolute" && arg != "--large"; }

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, std::string& dir, Options& options, std::string& error) {
  Options o;
  // --large sets the sizes first, so options given with it refine it
  // wherever they stand.
  for (const std::string& arg : args)
    if (arg == "--large") o = LargeOptions();
  dir.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Matches only at position 0, so a name with "--" further in, or with a single leading dash,
    // is taken as the directory.
    if (arg.rfind("--", 0) != 0) {
      if (!dir.empty()) {
        error = "more than one directory: " + dir + " and " + arg;
        return false;
      }
      dir = arg;
      continue;
    }
    if (arg == "--absolute") {
      o.absolute = true;
      continue;
    }
    // Only --large gets past this test without a value, and its sizes are already in place.
    if (!TakesValue(arg)) continue;
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // Stepping i here keeps the value from being read as a directory or option on the next pass.
    if (!Apply(arg, args[++i], o, error)) return false;
  }
  if (dir.empty()) {
    error = "no directory given";
    return false;
  }
  // ParseNumber limits the value only to 32 bits: 100 passes here, 101 does not.
  if (o.missingPercent > 100) {
    error = "--missing-percent must lie between 0 and 100";
    return false;
  }
  options = o;
  return true;
}

std::string Usage() {
  // The defaults in brackets and the --large sizes are typed out here, so they must be changed
  // together with Options and LargeOptions.
  return "usage: tavrin-sample DIR [options]\n"
         "Writes a sample Tavrin BBS installation into DIR (new or empty).\n"
         "  --users N            user records (5)\n"
         "  --msgbases N         message bases (2)\n"
         "  --filebases N        file bases (2)\n"
         "  --files N            listed files of each file base (5)\n"
         "  --themes N           themes (2)\n"
         "  --theme-files N      files of each theme over its three directories (6)\n"
         "  --missing-percent P  listed files left off the disk, in percent (10)\n"
         "  --seed S             seed of the contents (1)\n"
         "  --absolute           paths in the records start with DIR's absolute path\n"
         "                       (else they are relative to DIR, the system path \"./\")\n"
         "  --revision R         data revision to leave the installation at (\"1.10 A11\");\n"
         "                       a later one is reached by running the updater's ladder\n"
         "  --large              the benchmark size: 20000 users, 200 message bases,\n"
         "                       200 file bases of 1000 files, 20 themes of 300 files\n";
}

}  // namespace tav::sample
