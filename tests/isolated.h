// Runs the real updater binary the way an operator does, but inside a
// private mount namespace whose root is read-only and where only the
// test's scratch directory is writable, so no fault of the program can
// reach the machine.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tav::test {

struct RunResult {
  int status = -1;       // exit status, or 128 + signal number
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
};

// Runs `binary args...` with the working directory `cwd`, which must lie
// inside `writable` (the scratch directory). `env` is added to the
// environment.
RunResult RunIsolated(const std::string& binary, const std::vector<std::string>& args, const std::string& writable,
                      const std::string& cwd, const std::map<std::string, std::string>& env = {});

// Beyond the plain isolated run: directories inside the writable scratch
// directory mounted read-only (as root, permission bits refuse no write),
// and a time limit after which the program is killed with SIGALRM, so a
// run that waits for ever fails instead of hanging the test.
struct IsolatedOptions {
  std::vector<std::string> readOnly;
  unsigned timeLimitSeconds = 0;  // 0: none
};
RunResult RunIsolated(const std::string& binary, const std::vector<std::string>& args, const std::string& writable,
                      const std::string& cwd, const IsolatedOptions& options,
                      const std::map<std::string, std::string>& env = {});

// The updater binary and the fault-injection library of this build.
std::string UpdaterBinary();
std::string FaultLibrary();

// Every path below `root` with its kind, permission bits and bytes
// (modification times left out: files written by a run carry the time of
// the run), for comparing two installations.
std::map<std::string, std::string> TreeOf(const std::string& root);
// The differences between two trees, one line each (empty when equal).
std::string TreeDiff(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got);

}  // namespace tav::test
