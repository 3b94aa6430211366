/*
 * Runs a program in a forked child that first rearranges its own mounts, then replaces itself with
 * the binary, while the parent collects both output streams through pipes and turns the wait
 * status into one number. Setup failures in the child travel the same way, as text on standard
 * error and status 127. The tree functions turn a directory into a map of strings, so two
 * installations can be compared after such runs.
 */
#include "tests/isolated.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace tav::test {
namespace {

// Uses `_exit` so that the forked child runs none of the test process's exit handlers and flushes
// none of its inherited buffers.
[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "isolation failed: %s: %s\n", what, std::strerror(errno));
  _exit(127);
}

// In the child: everything read-only but `writable`, and in it the
// directories `readOnly` read-only again.
void Isolate(const std::string& writable, const std::vector<std::string>& readOnly = {}) {
  if (::unshare(CLONE_NEWNS) != 0) Die("unshare");
  // Without this, mounts made below could propagate to the machine's own namespace where "/" is
  // shared.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) Die("make private");
  // Binding the directory onto itself makes it a mount of its own, with flags separate from those
  // of "/".
  if (::mount(writable.c_str(), writable.c_str(), nullptr, MS_BIND, nullptr) != 0) Die("bind scratch");
  // `MS_BIND` with `MS_REMOUNT` changes the flags of this mount only, not of the file system
  // beneath it, which the rest of the machine still uses.
  if (::mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) Die("remount / read-only");
  if (::mount(nullptr, writable.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) != 0) Die("remount scratch");
  for (const std::string& dir : readOnly) {
    // Two steps again, since the bind itself does not apply `MS_RDONLY`; only the remount does.
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) Die("bind a read-only directory");
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      Die("remount a directory read-only");
  }
}

// Both pipes are read together: draining one to its end first could block for ever once the child
// fills the other and stops to wait.
void ReadAll(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only `POLLHUP`, and it still has to be read to get the 0 that
      // marks its end.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        // `poll` skips negative descriptors, so the finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult RunIsolated(const std::string& binary, const std::vector<std::string>& args, const std::string& writable,
                      const std::string& cwd, const std::map<std::string, std::string>& env) {
  return RunIsolated(binary, args, writable, cwd, IsolatedOptions{}, env);
}

RunResult RunIsolated(const std::string& binary, const std::vector<std::string>& args, const std::string& writable,
                      const std::string& cwd, const IsolatedOptions& options,
                      const std::map<std::string, std::string>& env) {
  RunResult result;
  // Links and ".." are resolved first, so the prefix tests below compare real locations: with root
  // "/tmp/s", "/tmp/s/bbs" is accepted. A refusal leaves the status at -1.
  const std::string root = fs::canonical(writable).string();
  const std::string dir = fs::canonical(cwd).string();
  if (dir.rfind(root, 0) != 0) {
    result.errors = "working directory outside the writable scratch directory";
    return result;
  }
  std::vector<std::string> readOnly;
  for (const std::string& d : options.readOnly) {
    readOnly.push_back(fs::canonical(d).string());
    if (readOnly.back().rfind(root, 0) != 0) {
      result.errors = "read-only directory outside the writable scratch directory";
      return result;
    }
  }
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    Isolate(root, readOnly);
    // Must follow `Isolate`: a working directory entered earlier would still refer to the old
    // mount under "/", which is now read-only.
    if (::chdir(dir.c_str()) != 0) Die("chdir");
    if (options.timeLimitSeconds != 0) ::alarm(options.timeLimitSeconds);  // survives the exec
    // Set in the child only, so the test process keeps its own environment; existing values are
    // replaced.
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    // Reached only when `execv` fails, as it does not return on success.
    Die("exec");
  }
  ::close(out[1]);
  ::close(err[1]);
  // Reads to the end before waiting, because a child blocked on a full pipe would never exit. The
  // parent's write ends are closed above, or the end would never come.
  ReadAll(out[0], err[0], result.output, result.errors);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit code of 1 stays 1; a kill by SIGALRM (14) gives 142 and by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string UpdaterBinary() { return TAVRIN_UPDATE_BINARY; }
std::string FaultLibrary() { return TAVRIN_FAULT_LIBRARY; }

std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  const fs::path base(root);
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(base).string();  // a symbolic link by its own name
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    char mode[16];
    // The mode includes the file type, so a regular file reads "100644" and a directory "40755"; a
    // file replaced by a directory therefore differs.
    std::snprintf(mode, sizeof mode, "%o", st.st_mode);
    std::string desc = mode;
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(it->path(), std::ios::binary);
      desc += ":" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    tree[rel] = desc;
  }
  return tree;
}

// The first pass finds missing and changed paths, the second those only in `got`. Maps are sorted,
// so the lines come in a stable order.
std::string TreeDiff(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got) {
  std::string diff;
  for (const auto& [path, desc] : want) {
    const auto it = got.find(path);
    if (it == got.end()) diff += "missing: " + path + "\n";
    else if (it->second != desc) diff += "differs: " + path + "\n";
  }
  for (const auto& [path, desc] : got)
    if (want.count(path) == 0) diff += "extra: " + path + "\n";
  return diff;
}

}  // namespace tav::test
