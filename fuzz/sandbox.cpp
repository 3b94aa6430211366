// The fuzz targets' private mount namespace (see sandbox.h).
#include "fuzz/sandbox.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "lib/recfile.h"

namespace tav::fuzz {
namespace {

std::string g_root;
pid_t g_fuzzer = 0;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "fuzz sandbox: %s: %s\n", what.c_str(), std::strerror(errno));
  std::fflush(stderr);
  _exit(126);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) Die("cannot resolve " + path);
  return buffer;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) Die("getcwd");
  return std::string(cwd) + "/" + path;
}

// libFuzzer resolves its paths after the sandbox has changed the working
// directory, and the targets change it for every input: every path it is
// given becomes absolute, and its artifacts (written to the working
// directory by default) get an explicit prefix.
class Arguments {
 public:
  Arguments(int argc, char** argv) {
    bool hasArtifactPrefix = false;
    for (int i = 0; i < argc; ++i) {
      std::string arg = argv[i];
      if (i > 0) arg = Rewritten(arg, hasArtifactPrefix);
      args_.push_back(arg);
    }
    if (!hasArtifactPrefix) {
      args_.push_back("-artifact_prefix=" + Absolute(".") + "/");
      artifacts_ = Absolute(".");
    }
  }

  // The directories libFuzzer writes to: the first corpus directory (new
  // inputs) and the artifact directory (crash, leak and timeout files).
  std::vector<std::string> Outputs() const {
    std::vector<std::string> dirs;
    if (!corpus_.empty()) dirs.push_back(Resolved(corpus_));
    if (IsDirectory(artifacts_)) dirs.push_back(Resolved(artifacts_));
    return dirs;
  }

  // Hands the rewritten arguments to libFuzzer (kept for the process's life).
  void Install(int* argc, char*** argv) {
    pointers_.clear();
    for (std::string& a : args_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
    *argc = static_cast<int>(args_.size());
    *argv = pointers_.data();
  }

 private:
  std::string Rewritten(const std::string& arg, bool& hasArtifactPrefix) {
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      const std::string name = flag;
      if (arg.rfind(name, 0) != 0) continue;
      const std::string value = Absolute(arg.substr(name.size()));
      hasArtifactPrefix = true;
      artifacts_ = value.back() == '/' && name == "-artifact_prefix=" ? value : DirectoryOf(value);
      return name + value;
    }
    if (arg.rfind("-dict=", 0) == 0) return "-dict=" + Absolute(arg.substr(6));
    if (arg.empty() || arg[0] == '-') return arg;
    if (corpus_.empty() && IsDirectory(arg)) corpus_ = arg;
    return Absolute(arg);
  }

  std::vector<std::string> args_;
  std::vector<char*> pointers_;
  std::string corpus_;
  std::string artifacts_;
};

// "\040" and the like in /proc/self/mountinfo stand for the byte itself.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string octal = field.substr(i + 1, 3);
      out.push_back(static_cast<char>(std::strtol(octal.c_str(), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (fields >> id >> parent >> device >> root >> point) points.push_back(Unescape(point));
  }
  if (points.empty()) Die("no mounts listed in /proc/self/mountinfo");
  return points;
}

// The per-mount flags a bind remount must repeat to keep them.
unsigned long KeptFlags(const std::string& point) {
  struct statvfs vfs {};
  if (::statvfs(point.c_str(), &vfs) != 0) return 0;
  unsigned long flags = 0;
  if (vfs.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (vfs.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (vfs.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (vfs.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (vfs.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (vfs.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  return flags;
}

void MakeReadOnly(const std::string& point) {
  if (::mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | KeptFlags(point), nullptr) == 0)
    return;
  // A mount hidden under another one, or gone meanwhile, cannot be reached
  // by any path and needs no protection.
  if (errno == ENOENT || errno == EINVAL) {
    struct stat st {};
    if (::stat(point.c_str(), &st) != 0) return;
    struct statvfs vfs {};
    if (::statvfs(point.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return;
  }
  Die("cannot make " + point + " read-only");
}

void MakeWritable(const std::string& dir) {
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) Die("cannot bind " + dir);
  if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | KeptFlags(dir), nullptr) != 0)
    Die("cannot make " + dir + " writable");
}

bool IsReadOnly(const std::string& path) {
  struct statvfs vfs {};
  return ::statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

void Isolate(const std::string& root, const std::vector<std::string>& outputs) {
  if (::unshare(CLONE_NEWNS) != 0) Die("unshare");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) Die("make / private");
  for (const std::string& point : MountPoints()) MakeReadOnly(point);
  if (::mount("tavrin-fuzz", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2g,mode=0700") != 0)
    Die("mount the scratch file system");
  for (const std::string& dir : outputs) MakeWritable(dir);
  if (!IsReadOnly("/") || !IsReadOnly(DirectoryOf(root)) || IsReadOnly(root)) {
    errno = EPERM;
    Die("the namespace is not as it must be");
  }
}

void Forward(int signal) {
  if (g_fuzzer > 0) ::kill(g_fuzzer, signal);
}

// The guard: waits for the fuzzer, removes the mount point and ends with
// the fuzzer's own status (or its signal).
[[noreturn]] void GuardUntilDone(const std::string& mountPoint) {
  struct sigaction forward {};
  forward.sa_handler = &Forward;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(s, &forward, nullptr);
  int status = 0;
  while (::waitpid(g_fuzzer, &status, 0) < 0) {
    if (errno != EINTR) Die("wait for the fuzzer");
  }
  ::rmdir(mountPoint.c_str());
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
    _exit(128 + WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

void NoPause(unsigned) {}

constexpr const char* kScratchVariable = "TAVRIN_FUZZ_SCRATCH";

// Enters the scratch root. A file that cannot be opened is retried 30 times
// with a pause; the inputs are full of such files and need no real pause.
void Settle(const std::string& root) {
  if (::chdir(root.c_str()) != 0) Die("chdir to the scratch root");
  g_root = root + "/";
  SetRetrySleep(&NoPause);
}

// A process libFuzzer starts itself (-merge, -fork, -jobs) is born inside
// the namespace of the one that started it: it takes a scratch root of its
// own under that one's, and the sandbox must be there.
void JoinSandbox(const std::string& outer) {
  if (!IsReadOnly("/") || IsReadOnly(outer)) {
    errno = EPERM;
    Die(std::string(kScratchVariable) + " names no sandbox this process is in");
  }
  const std::string root = outer + "/worker-" + std::to_string(::getpid());
  if (::mkdir(root.c_str(), 0700) != 0) Die("make " + root);
  Settle(root);
}

}  // namespace

void EnterSandbox(int* argc, char*** argv) {
  static Arguments arguments(*argc, *argv);
  arguments.Install(argc, argv);
  if (const char* outer = std::getenv(kScratchVariable)) {
    JoinSandbox(outer);
    return;
  }
  const std::vector<std::string> outputs = arguments.Outputs();
  char name[] = "/tmp/tavrin-fuzz-XXXXXX";
  if (::mkdtemp(name) == nullptr) Die("mkdtemp");
  const std::string root = name;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) Die("fork");
  if (child > 0) {
    g_fuzzer = child;
    GuardUntilDone(root);
  }
  // Without the guard nobody would remove the mount point; stop with it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  Isolate(root, outputs);
  ::setenv(kScratchVariable, root.c_str(), 1);
  ::setenv("TMPDIR", root.c_str(), 1);  // libFuzzer's own work files (-merge) go there too
  Settle(root);
}

const std::string& ScratchRoot() { return g_root; }

}  // namespace tav::fuzz
