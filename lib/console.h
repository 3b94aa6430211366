// The console the steps write to.
//
// Every line goes to standard output and ends with one line feed. A step's
// label is written without a line end and flushed, so it shows while the
// step works; the result text and the line end follow when it is done.
// Library operations never write here: only the steps and the driver do.
// Tests capture the output instead of letting it reach standard output.
#pragma once

#include <string>
#include <string_view>

namespace tav::console {

// Text without a line end, flushed (a status line's label).
void Label(std::string_view text);
// Text and a line end, flushed.
void Line(std::string_view text = {});

// While a capture is set, all output is appended to it instead of going to
// standard output. Returns the previous capture (nullptr: standard output).
std::string* SetCapture(std::string* capture);

// Captures the console for the lifetime of the object.
class Capture {
 public:
  Capture() : previous_(SetCapture(&text_)) {}
  ~Capture() { SetCapture(previous_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
  std::string* previous_;
};

}  // namespace tav::console
