/*
 * Passes all text through Put, which appends to the caller's string while a capture is set and
 * otherwise writes and flushes standard output.
 */
#include "lib/console.h"

#include <cstdio>

namespace tav::console {
namespace {

std::string* g_capture = nullptr;

void Put(std::string_view text) {
  if (g_capture != nullptr) {
    g_capture->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void Label(std::string_view text) { Put(text); }

void Line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  Put(line);
}

// The string is only borrowed, so it must outlive the capture.
std::string* SetCapture(std::string* capture) {
  std::string* previous = g_capture;
  g_capture = capture;
  return previous;
}

}  // namespace tav::console
