// The updater binary on generated installations, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/tests/scratch.h"
#include "tests/installation.h"
#include "tests/isolated.h"

namespace tav::test {
namespace {

namespace fs = std::filesystem;

const std::string kBanner = "\nTavrin BBS Data File Updater v1.12 A49\n\n";
const std::string kClosing =
    "\nComplete!\n\n"
    "NOTE: Steps from UPGRADE.TXT must also be followed. You may need to perform\n"
    "      additional steps depending on the version you are upgrading from.\n";

// The stamp follows the "v" directly, so an empty stamp gives a first line that ends in "v". The
// blank line at the end belongs to the text and is compared with it.
std::string VersionLines(const std::string& stamp) {
  return "Current data file version.....: v" + stamp + "\nLatest data file revision is..: v1.12 A49\n\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One scratch directory holding one board under "bbs/".
struct Board {
  // Must stay above `root`: members are initialised in the order of declaration, and the
  // initialiser of `root` calls `scratch.Path`.
  ScratchDir scratch;
  // Ends in a slash because `Path` and the installation helpers append file names by plain
  // concatenation.
  std::string root = scratch.Path("bbs/");

  explicit Board(std::string_view revision) { MakeInstallation(root, revision); }
  // Generates nothing, not even "bbs/", so a test using it creates the directory before `Run`.
  Board() = default;
  RunResult Run(const std::vector<std::string>& args = {}) const {
    return RunIsolated(UpdaterBinary(), args, scratch.Root(), root);
  }
  std::string Path(const std::string& rel) const { return root + rel; }
};

TEST(Updater, FullRunFromTheOldestRevisionMatchesTheTranscript) {
  Board board("1.10 A11");
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  // Compares the whole output, so a changed, missing or reordered line anywhere in the run fails
  // here.
  EXPECT_EQ(run.output, ReadFile(std::string(TAVRIN_GOLDEN_DIR) + "/full_run.txt"));
  EXPECT_EQ(StampOf(board.root), "1.12 A49");
  EXPECT_FALSE(fs::exists(board.Path(".tavrin-journal")));
  EXPECT_EQ(fs::file_size(board.Path("tavrin.dat")), 8192u);
}

// Every start revision reaches the latest one, and ends exactly where the
// straight run from the oldest revision ends: the stamp stored after each
// gate lets a later run resume there.
class FromRevision : public ::testing::TestWithParam<const char*> {};

TEST_P(FromRevision, EndsAsTheStraightRunDoes) {
  Board straight("1.10 A11");
  ASSERT_EQ(straight.Run().status, 0);
  Board board(GetParam());
  // Guards the comparison below: a board generated at another revision could reach the same end
  // without testing the revision named by the parameter.
  ASSERT_EQ(StampOf(board.root), GetParam());
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(run.output.find(VersionLines(GetParam())), std::string::npos);
  EXPECT_EQ(run.output.substr(run.output.size() - kClosing.size()), kClosing);
  // Covers the stamp as well, since that is stored in "tavrin.dat" inside the tree.
  EXPECT_EQ(TreeDiff(TreeOf(straight.root), TreeOf(board.root)), "");
}

// "1.10 A11" is left out because it is the straight run itself, and "1.12 A49" because it has
// nothing to convert and prints a different ending.
INSTANTIATE_TEST_SUITE_P(Revisions, FromRevision,
                         ::testing::Values("1.12 A3", "1.12 A19", "1.12 A37", "1.12 A39", "1.12 A40", "1.12 A43",
                                           "1.12 A44", "1.12 A46", "1.12 A47"));

TEST(Updater, UpToDateTouchesNothing) {
  Board board("1.12 A49");
  // The snapshot holds names, modes and bytes but no times, so a file rewritten with identical
  // bytes would not show up as a difference.
  const auto before = TreeOf(board.root);
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kBanner + VersionLines("1.12 A49") + "No actions to take, your data files are up to date\n");
  EXPECT_EQ(TreeDiff(before, TreeOf(board.root)), "");
}

TEST(Updater, PasswordModeRunsOnlyThePasswordConversion) {
  Board board("1.12 A40");
  // Mixed case on purpose: the argument has to be recognised whatever its case. The next test
  // passes it in lower case.
  const RunResult run = board.Run({"PassWord"});
  EXPECT_EQ(run.status, 0);
  const std::string head = kBanner + VersionLines("1.12 A40");
  // Has to be an ASSERT: the next `substr` throws if the output is shorter than `head`.
  ASSERT_EQ(run.output.substr(0, head.size()), head);
  const std::string rest = run.output.substr(head.size());
  EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;  // the status line only
  EXPECT_EQ(rest.find("Complete!"), std::string::npos);
  // The stamp stays put, so a later normal run still starts from 1.12 A40 and goes through the
  // remaining gates.
  EXPECT_EQ(StampOf(board.root), "1.12 A40");
  EXPECT_FALSE(fs::exists(board.Path("data/users.new")));
}

TEST(Updater, PasswordWithAnotherStampIsANormalRun) {
  Board board("1.12 A46");
  // The same argument as above, but at 1.12 A46 it selects nothing special: the run climbs to the
  // latest stamp and prints the usual closing text.
  const RunResult run = board.Run({"password"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(run.output.size() - kClosing.size()), kClosing);
  EXPECT_EQ(StampOf(board.root), "1.12 A49");
}

TEST(Updater, AnUnknownStampConvertsNothing) {
  Board board("1.10 A11");
  SetStamp(board.root, "1.11 A1");
  const auto before = TreeOf(board.root);
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0);
  // No gate matches 1.11 A1, so the closing text follows the version lines with nothing between
  // them, and the status is still 0.
  EXPECT_EQ(run.output, kBanner + VersionLines("1.11 A1") + kClosing);
  EXPECT_EQ(TreeDiff(before, TreeOf(board.root)), "");
}

TEST(Updater, WithoutTavrinDat) {
  Board board;
  // The directory has to exist although it stays empty, because `RunIsolated` resolves the working
  // directory with `fs::canonical`, which throws on a missing path.
  fs::create_directories(board.root);
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kBanner + "Error opening TAVRIN.DAT run this in root Tavrin directory\n");
  // The failed start must leave nothing behind, neither a new "tavrin.dat" nor a journal.
  EXPECT_TRUE(fs::is_empty(board.root));
}

TEST(Updater, ShortTavrinDatReadsAsZeroes) {
  Board board;
  fs::create_directories(board.root);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the updater reads it.
  std::ofstream(board.Path("tavrin.dat"), std::ios::binary) << std::string(100, '\0');
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kBanner + VersionLines("") + kClosing);
  // The missing bytes are made up for in memory only; the file is not padded on disk.
  EXPECT_EQ(fs::file_size(board.Path("tavrin.dat")), 100u);
}

TEST(Updater, PromptsDatIsRequiredAtTheThemeGate) {
  Board board("1.12 A40");
  fs::remove(board.Path("data/prompts.dat"));
  // Taken after the removal, so the missing prompts.dat is part of the expected state and not
  // reported as a difference.
  const auto before = TreeOf(board.root);
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kBanner + VersionLines("1.12 A40") + "Copy prompts.dat as detailed in upgrade instructions\n");
  // The refusal comes before any change: the stamp is still 1.12 A40, and the operator can copy
  // the file and run again.
  EXPECT_EQ(TreeDiff(before, TreeOf(board.root)), "");
}

TEST(Updater, AScanSettingsFailureStopsTheLadderWithAdvice) {
  Board board("1.12 A19");
  fs::remove(board.Path("data/users.dat"));
  const RunResult run = board.Run();
  // A failed conversion still exits with 0; only the advice in the output and the unchanged stamp
  // reveal it.
  EXPECT_EQ(run.status, 0);
  // The advice and the closing text are searched as one string, so nothing may be printed between
  // them.
  EXPECT_NE(run.output.find("An error occured during conversion.\n"
                            "You may need to delete *.scn in the DATA directory\n"
                            "and MSGS directory\n" +
                            kClosing),
            std::string::npos)
      << run.output;
  // The stamp was not advanced, so the next run begins again at the same gate.
  EXPECT_EQ(StampOf(board.root), "1.12 A19");
}

TEST(Updater, NoEventFileCountsAsSuccessAndAStaleNewFileIsNotSwappedIn) {
  Board board("1.12 A37");
  fs::remove(board.Path("data/event.dat"));
  // Recognisable text, so the checks below can tell whether the file was renamed, overwritten or
  // left alone.
  std::ofstream(board.Path("data/event.new"), std::ios::binary) << "left by an earlier run";
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(StampOf(board.root), "1.12 A49");
  EXPECT_FALSE(fs::exists(board.Path("data/event.dat")));
  EXPECT_EQ(ReadFile(board.Path("data/event.new")), "left by an earlier run");
}

TEST(Updater, TheDataDirectoryIsJoinedWithoutASeparator) {
  // With "data" for a data directory, users.dat is "datausers.dat".
  Board board("1.10 A11");
  Board straight("1.10 A11");
  ASSERT_EQ(straight.Run().status, 0);
  // Names are collected first because renaming entries during the walk leaves it unspecified
  // whether the iterator sees the changes.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(board.Path("data"))) files.push_back(e.path());
  // For example "data/users.dat" becomes "datausers.dat", directly in the board's root.
  for (const fs::path& f : files) fs::rename(f, board.Path("data" + f.filename().string()));
  // `fs::remove` throws on a directory that is not empty, so this also proves that every file was
  // moved out.
  fs::remove(board.Path("data"));
  SetDataPath(board.root, "data");
  const RunResult run = board.Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(StampOf(board.root), "1.12 A49");
  // The two boards have different layouts, so `TreeDiff` cannot be used; two converted files are
  // compared by their bytes instead.
  EXPECT_EQ(ReadFile(board.Path("datausers.dat")), ReadFile(straight.Path("data/users.dat")));
  EXPECT_EQ(ReadFile(board.Path("datafbases.dat")), ReadFile(straight.Path("data/fbases.dat")));
}

}  // namespace
}  // namespace tav::test
