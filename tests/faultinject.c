/*
 * Fault injection for the crash-safety tests, loaded with LD_PRELOAD into
 * the updater. It counts every change the process makes to the file
 * system (writes and truncations of regular files, creating opens,
 * renames, links, unlinks, mkdir, rmdir, file-time changes) and, at the
 * k-th one, either kills the process before the change is made or makes
 * the change fail.
 *
 *   FAULT_AT=k          the change to act on (0: none, only count)
 *   FAULT_MODE=kill     SIGKILL before the k-th change
 *   FAULT_MODE=fail     the k-th change fails (EIO; writes ENOSPC)
 *   FAULT_KINDS=w,r     with fail: count only writes (w) and renames (r)
 *   FAULT_COUNT_FILE=p  the number of changes counted is written there at exit
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long g_count = 0;
static long g_at = 0;
static int g_fail = 0;
static int g_only_write_rename = 0;

__attribute__((constructor)) static void fault_init(void) {
  const char* at = getenv("FAULT_AT");
  const char* mode = getenv("FAULT_MODE");
  const char* kinds = getenv("FAULT_KINDS");
  g_at = at ? atol(at) : 0;
  g_fail = mode && strcmp(mode, "fail") == 0;
  g_only_write_rename = kinds && strcmp(kinds, "w,r") == 0;
}

__attribute__((destructor)) static void fault_report(void) {
  const char* path = getenv("FAULT_COUNT_FILE");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (f) {
    fprintf(f, "%ld\n", g_count);
    fclose(f);
  }
}

/* 0: go on with the change; -1: fail it with `error`. */
static int change(int is_write_or_rename, int error) {
  if (g_fail && g_only_write_rename && !is_write_or_rename) return 0;
  ++g_count;
  if (g_at == 0 || g_count != g_at) return 0;
  if (!g_fail) raise(SIGKILL);
  errno = error;
  return -1;
}

static int regular_fd(int fd) {
  struct stat st;
  return fd > 2 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

#define REAL(name, ret, args)   \
  static ret(*real_##name) args; \
  if (!real_##name) real_##name = (ret(*) args)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write, ssize_t, (int, const void*, size_t));
  if (n > 0 && regular_fd(fd) && change(1, ENOSPC) < 0) return -1;
  return real_write(fd, buf, n);
}

/* The 64-bit entry points differ from the plain ones only in the function
 * they pass on to. */
#define PWRITE_WRAPPER(name)                                                 \
  ssize_t name(int fd, const void* buf, size_t n, off_t off) {               \
    REAL(name, ssize_t, (int, const void*, size_t, off_t));                  \
    if (n > 0 && regular_fd(fd) && change(1, ENOSPC) < 0) return -1;         \
    return real_##name(fd, buf, n, off);                                     \
  }

#define FTRUNCATE_WRAPPER(name)                                              \
  int name(int fd, off_t len) {                                              \
    REAL(name, int, (int, off_t));                                           \
    if (change(1, EIO) < 0) return -1;                                       \
    return real_##name(fd, len);                                             \
  }

static int open_changes(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; }

#define OPEN_WRAPPER(name)                                                   \
  int name(const char* path, int flags, ...) {                               \
    REAL(name, int, (const char*, int, ...));                                \
    mode_t mode = 0;                                                         \
    if (flags & O_CREAT) {                                                   \
      va_list ap;                                                            \
      va_start(ap, flags);                                                   \
      mode = (mode_t)va_arg(ap, int);                                        \
      va_end(ap);                                                            \
    }                                                                        \
    if (open_changes(flags) && change(0, EIO) < 0) return -1;                \
    return real_##name(path, flags, mode);                                   \
  }

PWRITE_WRAPPER(pwrite)
PWRITE_WRAPPER(pwrite64)
FTRUNCATE_WRAPPER(ftruncate)
FTRUNCATE_WRAPPER(ftruncate64)
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

int rename(const char* from, const char* to) {
  REAL(rename, int, (const char*, const char*));
  if (change(1, EIO) < 0) return -1;
  return real_rename(from, to);
}

int link(const char* from, const char* to) {
  REAL(link, int, (const char*, const char*));
  if (change(0, EIO) < 0) return -1;
  return real_link(from, to);
}

int unlink(const char* path) {
  REAL(unlink, int, (const char*));
  if (change(0, EIO) < 0) return -1;
  return real_unlink(path);
}

int mkdir(const char* path, mode_t mode) {
  REAL(mkdir, int, (const char*, mode_t));
  if (change(0, EIO) < 0) return -1;
  return real_mkdir(path, mode);
}

int rmdir(const char* path) {
  REAL(rmdir, int, (const char*));
  if (change(0, EIO) < 0) return -1;
  return real_rmdir(path);
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
  REAL(utimensat, int, (int, const char*, const struct timespec*, int));
  if (change(0, EIO) < 0) return -1;
  return real_utimensat(dirfd, path, times, flags);
}
