// Prompt files: loading a prompt set and reducing a theme's prompt file to
// the prompts in which it differs from the default set.
//
// A prompt line starts with its number in the first three characters. From
// 1.12 A44 on the default set lives in "prompts.dat" and a theme's
// "prompts.txt" holds only its own prompts, the others falling back to the
// default; the complete file is kept beside it as "prompts.bak".
#include <cstdint>
#include <string_view>

#include "lib/fileops.h"
#include "lib/strings.h"
#include "themes/themes.h"

namespace tav::themes {
namespace {

constexpr std::int64_t kLastPrompt = static_cast<std::int64_t>(kPromptCount) - 1;

// The prompt number of `line`, or -1 for a line that is not a prompt line.
// Number 0 counts only when written "000": any other text that reads as 0
// (a blank line, a comment, "00") is no prompt.
std::int64_t PromptNumber(std::string_view line) {
  const std::string head = SubStr(line, 1, 3);
  const std::int64_t n = StrToInt(head);
  if (n >= 1 && n <= kLastPrompt) return n;
  if (head == "000") return 0;
  return -1;
}

// Calls `take` for each line of `text`; a line ends at LF, CR or CR LF.
template <class Take>
void ForEachLine(std::string_view text, Take take) {
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    take(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) take(text.substr(start));
}

}  // namespace

bool LoadPromptFile(const std::string& name, RecPromptData& prompts) {
  for (std::string& slot : prompts) slot.clear();
  std::string text;
  if (ReadWholeFile(name, text) != kOk) return false;
  ForEachLine(text, [&](std::string_view line) {
    const std::int64_t n = PromptNumber(line);
    if (n >= 0) prompts[static_cast<std::size_t>(n)] = std::string(line);  // the last of equal numbers counts
  });
  return true;
}

void ConvertPrompts(const std::string& defaultFile, const std::string& themeFile) {
  RecPromptData defaults;
  RecPromptData theme;
  if (!LoadPromptFile(defaultFile, defaults) || !LoadPromptFile(themeFile, theme)) return;
  const std::string backup = Join({StripExtension(themeFile), ".bak"});
  if (RenameFile(themeFile, backup) != kOk) return;
  // A prompt only the default set has gets an empty line: the theme had none.
  std::string reduced;
  for (std::size_t n = 0; n < kPromptCount; ++n) {
    if (theme[n] == defaults[n]) continue;
    reduced += theme[n];
    reduced += '\n';
  }
  // Should this fail, the complete prompt file survives as the backup.
  WriteWholeFile(themeFile, reduced, backup);
}

}  // namespace tav::themes
