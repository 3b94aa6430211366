// The driver: start-up, password mode, the gates, the file swaps, the
// stamp rewrite and the closing lines. Only this file decides whether the
// ladder goes on.
#include "driver/ladder.h"

#include <array>
#include <cstring>
#include <optional>

#include "bases/steps.h"
#include "config/steps.h"
#include "events/steps.h"
#include "lib/console.h"
#include "lib/fileops.h"
#include "lib/journal.h"
#include "lib/os.h"
#include "lib/prefix.h"
#include "lib/recfile.h"
#include "lib/strings.h"
#include "themes/steps.h"
#include "users/steps.h"

namespace tav {
namespace {

constexpr const char* kConfigFile = "tavrin.dat";

// How a gate ended.
struct GateOutcome {
  bool advance = false;           // store the gate's next revision
  std::optional<int> endProgram;  // end the run at once with this status, no closing lines
  std::string failure;            // a failure the driver reports itself: the gate is undone
  int failureStatus = 1;          // the exit status after the closing lines
};

GateOutcome Advance() { return {true, std::nullopt, {}, 0}; }
GateOutcome Stay() { return {false, std::nullopt, {}, 0}; }
GateOutcome Fail(std::string why) { return {false, std::nullopt, std::move(why), 1}; }
GateOutcome EndProgram(int status) { return {false, status, {}, 0}; }
// A consulted step that returned false, whose partial work is undone: the
// ladder stops with the status a step failure has (0).
GateOutcome Undo(std::string why) { return {false, std::nullopt, std::move(why), 0}; }

// Reads the first 341 bytes of "tavrin.dat". A shorter file leaves the
// missing bytes zero: an empty stamp matches no gate.
bool ReadConfigPrefix(ConfigPrefix& prefix) {
  DefaultOpenMode = 2;
  RecordFile f(kConfigFile);
  if (f.Open(1) != kOk) return false;
  prefix = ConfigPrefix{};
  std::uint32_t got = 0;
  f.ReadRecords(prefix.bytes.data(), kConfigPrefixSize, got);
  f.Close();
  return true;
}

// Stores the stamp field (9 bytes at offset 0); the rest of the file stays.
bool StoreStamp(std::string_view revision) {
  Prefix().SetVersionStamp(revision);
  const std::array<std::uint8_t, 9> stamp = Prefix().StampBytes();
  RecordFile f(kConfigFile);
  IoCode c = f.Open(1);
  if (c == kOk) c = f.Seek(0);
  if (c == kOk) {
    std::uint32_t put = 0;
    c = f.WriteRecords(stamp.data(), static_cast<std::uint32_t>(stamp.size()), put);
  }
  if (c == kOk) c = f.Sync();  // the commit that follows depends on it
  const IoCode closed = f.Close();
  return c == kOk && closed == kOk;
}

// Whether "tavrin.dat" holds `stamp`: a gate interrupted after it stored
// its new stamp had made all its changes durable first, so it is complete.
bool StampStored(const std::string& stamp) {
  ConfigPrefix stored;
  return !stamp.empty() && ReadConfigPrefix(stored) && stored.VersionStamp() == stamp;
}

// A ".new" file this run did not write is a leftover of an earlier run: it
// must never take the place of the live file.
bool WrittenThisRun(const std::string& path) { return os::CreatedThisRun(path); }

// Renames the data directory's `base`.new over `base`.dat when this run
// wrote it. False when the rename failed.
bool SwapInNewFile(std::string_view base) {
  const std::string fresh = DataFile(std::string(base) + ".new");
  if (!WrittenThisRun(fresh)) return true;
  return RenameFile(fresh, DataFile(std::string(base) + ".dat")) == kOk;
}

std::string SwapFailure(std::string_view base) {
  return "Unable to replace " + std::string(base) + ".dat with " + std::string(base) + ".new";
}

// ---- the gates ---------------------------------------------------------------

GateOutcome Gate110A11() {
  ConvertLastRead();
  ConvertGroups();
  CreateFileIndexes();
  return Advance();
}

GateOutcome Gate112A3() {
  if (const ProgramEnd end = ConvertThemeData()) return EndProgram(*end);
  return Advance();
}

GateOutcome Gate112A19() {
  if (ConvertScanSettings()) return Advance();
  console::Line("An error occured during conversion.");
  console::Line("You may need to delete *.scn in the DATA directory");
  console::Line("and MSGS directory");
  return Stay();
}

// The five record lists of 1.12 A37 that the gate rewrites as ".new" files.
constexpr std::array<std::string_view, 5> kA37Lists = {"fbases", "mbases", "users", "event", "servers"};

GateOutcome Gate112A37() {
  const bool converted = ConvertConfigA39() && ConvertUsersA39() && ConvertFileBases() && ConvertMsgBases() &&
                         ConvertServers() && ConvertEvents();
  if (!converted) return Stay();
  // A list whose step wrote no ".new" ("No database found", "File not found")
  // is neither erased nor renamed.
  for (std::string_view base : kA37Lists) {
    const std::string fresh = DataFile(std::string(base) + ".new");
    if (WrittenThisRun(fresh)) EraseFile(DataFile(std::string(base) + ".dat"));
  }
  for (std::string_view base : kA37Lists) {
    if (!SwapInNewFile(base)) return Fail(SwapFailure(base));
  }
  return Advance();
}

GateOutcome Gate112A39() {
  if (!(ConvertUsersA40() && ConvertConfigA40())) return Stay();
  if (!SwapInNewFile("users")) return Fail(SwapFailure("users"));
  return Advance();
}

GateOutcome Gate112A40() {
  if (!FileExists(DataFile("prompts.dat"))) {
    console::Line("Copy prompts.dat as detailed in upgrade instructions");
    return EndProgram(1);
  }
  if (const ProgramEnd end = ConvertThemes()) return EndProgram(*end);
  EraseFile(DataFile("default.bak"));  // a missing file is not an error
  return Advance();
}

GateOutcome Gate112A44() {
  ConvertConfigA46();
  return Advance();
}

GateOutcome Gate112A46() { return ConvertConfigA47() ? Advance() : Stay(); }

// The step stops at the first file base it cannot convert, after the bases
// before it are converted; kept under the old stamp, those would be
// converted a second time by the next run. The gate is undone instead.
GateOutcome Gate112A47() {
  return ConvertFileDatabase() ? Advance() : Undo("The file database was not converted");
}

struct Gate {
  std::string_view start;
  std::string_view alsoStart;  // a second start revision ("1.12 A43" at gate 6)
  std::string_view next;
  GateOutcome (*run)();
};

constexpr std::array<Gate, 9> kLadder = {{
    {"1.10 A11", {}, "1.12 A3", &Gate110A11},
    {"1.12 A3", {}, "1.12 A19", &Gate112A3},
    {"1.12 A19", {}, "1.12 A37", &Gate112A19},
    {"1.12 A37", {}, "1.12 A39", &Gate112A37},
    {"1.12 A39", {}, "1.12 A40", &Gate112A39},
    {"1.12 A40", "1.12 A43", "1.12 A44", &Gate112A40},
    {"1.12 A44", {}, "1.12 A46", &Gate112A44},
    {"1.12 A46", {}, "1.12 A47", &Gate112A46},
    {"1.12 A47", {}, "1.12 A49", &Gate112A47},
}};

bool GateMatches(const Gate& gate, const std::string& stamp) {
  return stamp == gate.start || (!gate.alsoStart.empty() && stamp == gate.alsoStart);
}

// Runs the gates in order against the in-memory stamp. Each gate is one
// transaction of the journal: it ends either with the gate's changes
// durable and the stamp that depends on them stored, or, after an I/O
// error no conversion handles, with every change of the gate undone.
struct LadderResult {
  bool endNow = false;  // end the program at once, without the closing lines
  int status = 0;
};

std::string Describe(const os::Fault& fault) {
  return "Unable to " + fault.operation + " " + fault.path + " (" + std::strerror(fault.error) + ")";
}

// Undoes the gate after a failure; false when even that failed.
bool RollBack(Journal& journal, const std::string& what, std::string_view stamp) {
  if (journal.Rollback() != os::kOk) {
    console::Line(what + ": the conversion from v" + std::string(stamp) +
                  " could not be rolled back; run the updater again to finish the rollback");
    return false;
  }
  console::Line(what + ": the conversion from v" + std::string(stamp) + " was rolled back");
  return true;
}

// Makes the gate's changes durable, stores the new stamp and commits.
bool StoreAndCommit(Journal& journal, std::string_view next) {
  return journal.Commit([next] { return StoreStamp(next); }) == os::kOk;
}

LadderResult RunGate(const Gate& gate, Journal& journal) {
  const std::string stamp = Prefix().VersionStamp();
  os::ClearFaults();
  if (journal.Begin(std::string(gate.next)) != os::kOk) {
    console::Line("Unable to start the update journal " + std::string(kJournalDir) +
                  " in the BBS directory; nothing was converted");
    return {false, 1};
  }
  const GateOutcome outcome = gate.run();
  if (const os::Fault* fault = os::FirstFault()) {
    RollBack(journal, Describe(*fault), stamp);
    return {false, 1};
  }
  if (!outcome.failure.empty()) {
    const bool undone = RollBack(journal, outcome.failure, stamp);
    return {false, undone ? outcome.failureStatus : 1};
  }
  if (outcome.endProgram || !outcome.advance) {
    // An outcome the conversions define: its changes stay as they are.
    if (journal.Commit() != os::kOk) {
      const os::Fault* fault = os::FirstFault();
      RollBack(journal, fault ? Describe(*fault) : "Unable to complete the update journal", stamp);
      return {false, 1};
    }
    if (outcome.endProgram) return {true, *outcome.endProgram};
    return {false, 0};
  }
  if (!StoreAndCommit(journal, gate.next)) {
    Prefix().SetVersionStamp(stamp);
    const os::Fault* fault = os::FirstFault();
    RollBack(journal, fault ? Describe(*fault) : "Unable to write the new data file version to TAVRIN.DAT",
             stamp);
    return {false, 1};
  }
  return {false, -1};  // advanced: the ladder goes on
}

LadderResult WalkLadder(Journal& journal, std::string_view stopAt) {
  for (const Gate& gate : kLadder) {
    if (!GateMatches(gate, Prefix().VersionStamp())) continue;
    if (!stopAt.empty() && GateMatches(gate, std::string(stopAt))) return {true, 0};
    const LadderResult result = RunGate(gate, journal);
    if (result.status != -1) return result;
  }
  return {false, 0};
}

void WriteClosingLines() {
  console::Line();
  console::Line("Complete!");
  console::Line();
  console::Line("NOTE: Steps from UPGRADE.TXT must also be followed. You may need to perform");
  console::Line("      additional steps depending on the version you are upgrading from.");
}

// Password mode: the user conversion of 1.12 A40 again, as one transaction
// that stores no stamp (and so, killed, is always rolled back).
GateOutcome PasswordGate() {
  if (ConvertUsersA40() && !SwapInNewFile("users")) return Fail(SwapFailure("users"));
  return Stay();
}

int RunPasswordMode(Journal& journal) {
  constexpr Gate kPasswordGate = {"1.12 A40", {}, {}, &PasswordGate};
  return RunGate(kPasswordGate, journal).status;
}

}  // namespace

namespace {
int Run(const std::vector<std::string>& args, std::string_view stopAt, Journal& journal);
}  // namespace

int RunUpdater(const std::vector<std::string>& args) { return RunUpdaterUntil(args, {}); }

int RunUpdaterUntil(const std::vector<std::string>& args, std::string_view stopAt) {
  Journal journal;
  const int status = Run(args, stopAt, journal);
  journal.Finish();
  return status;
}

namespace {

int Run(const std::vector<std::string>& args, std::string_view stopAt, Journal& journal) {
  os::ForgetCreatedFiles();
  console::Line();
  console::Line(kBanner);
  console::Line();
  switch (journal.Recover(&StampStored)) {
    case Journal::Recovery::Nothing:
    case Journal::Recovery::Completed:
      break;
    case Journal::Recovery::RolledBack:
      console::Line("An interrupted conversion was rolled back to the last stored data file version");
      break;
    case Journal::Recovery::Failed:
      console::Line("Unable to roll back the interrupted conversion in " + std::string(kJournalDir) +
                    "; nothing was converted");
      return 1;
  }
  if (!ReadConfigPrefix(Prefix())) {
    console::Line("Error opening TAVRIN.DAT run this in root Tavrin directory");
    return 1;
  }
  const std::string stamp = Prefix().VersionStamp();
  console::Line("Current data file version.....: v" + stamp);
  console::Line("Latest data file revision is..: v" + std::string(kLatestRevision));
  console::Line();

  const std::string mode = args.empty() ? std::string() : UpperStr(args[0]);
  if (mode == "PASSWORD" && stamp == "1.12 A40") return RunPasswordMode(journal);
  if (stamp == kLatestRevision) {
    console::Line("No actions to take, your data files are up to date");
    return 0;
  }
  const LadderResult result = WalkLadder(journal, stopAt);
  if (result.endNow) return result.status;
  WriteClosingLines();
  return result.status;
}

}  // namespace

}  // namespace tav
