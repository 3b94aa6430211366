// The sandbox every fuzz target runs in.
//
// A fuzzed input can make the updater erase, rename and create files under
// any name its records hold, so the fuzzer process never sees the real
// machine as writable: it runs in a private mount namespace in which every
// mount is read-only except a fresh memory file system under /tmp (the
// scratch root, where the targets build their installations) and the two
// directories libFuzzer itself writes to (the first corpus directory and
// the artifact directory). The targets also give the updater relative
// paths only (see fixture.h), so a path never leaves the scratch root in
// the first place; the namespace is what holds if one does.
//
// A small guard process stays outside the namespace, waits for the fuzzer
// and removes the empty mount point afterwards, so a run leaves nothing in
// /tmp. The processes libFuzzer starts itself (-merge=1, -fork, -jobs) are
// born inside the namespace and work in scratch roots of their own below
// the first one's.
#pragma once

#include <string>

namespace tav::fuzz {

// Enters the sandbox, or ends the process with a message when it cannot be
// built: a target never runs unprotected. Call it first thing in
// LLVMFuzzerInitialize with the arguments libFuzzer was given, which it
// rewrites: every path becomes absolute (the targets change the working
// directory), and artifacts get an explicit directory.
void EnterSandbox(int* argc, char*** argv);

// The scratch root: an absolute path with a trailing "/".
const std::string& ScratchRoot();

}  // namespace tav::fuzz

// The libFuzzer start-up hook of every target: the process enters the
// sandbox before its first input.
#define TAVRIN_FUZZ_SANDBOXED                                             \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {          \
    tav::fuzz::EnterSandbox(argc, argv);                                  \
    return 0;                                                             \
  }

