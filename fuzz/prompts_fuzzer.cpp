// The prompt files: LoadPromptFile on a file holding the input, compared
// with a reading of the prompt-line rules, and ConvertPrompts on a default
// set and a theme file both taken from the input, compared with the
// reduced file and the backup the rules give.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>

#include "fuzz/fixture.h"
#include "fuzz/reference.h"
#include "fuzz/sandbox.h"
#include "themes/themes.h"

namespace tav::fuzz {
namespace {

using themes::kPromptCount;
using themes::RecPromptData;

// Lines end at LF, CR or CR LF; the number is read from the first three
// characters; 1 to 554, or "000" for prompt 0; the last line of a number
// counts.
RecPromptData ReadPrompts(std::string_view text) {
  RecPromptData prompts;
  std::size_t start = 0;
  const auto take = [&](std::string_view line) {
    const std::string_view head = line.substr(0, 3);
    const std::int64_t n = ref::StrToInt(head);
    if (n >= 1 && n < static_cast<std::int64_t>(kPromptCount)) prompts[static_cast<std::size_t>(n)] = std::string(line);
    if (head == "000") prompts[0] = std::string(line);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    take(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) take(text.substr(start));
  return prompts;
}

void ExpectSame(const RecPromptData& want, const RecPromptData& got, const std::string& what) {
  for (std::size_t n = 0; n < kPromptCount; ++n)
    if (want[n] != got[n])
      Finding(what + ": prompt " + std::to_string(n) + " is \"" + Describe(got[n]) + "\", expected \"" +
              Describe(want[n]) + "\"");
}

void Check(FuzzedDataProvider& in) {
  FreshCase();
  const Standing defaultStanding = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  const Standing themeStanding = StandingFrom(in.ConsumeIntegral<std::uint8_t>());
  const bool backupBlocked = in.ConsumeIntegral<std::uint8_t>() % 8 == 0;
  const std::string defaults = in.ConsumeRandomLengthString(6000);
  const std::string theme = in.ConsumeRemainingBytesAsString();
  PlaceInput("data/prompts.dat", defaultStanding, defaults);
  PlaceInput("t/prompts.txt", themeStanding, theme);
  WriteFile("t/prompts.bak", "an older backup");
  if (backupBlocked) {
    std::remove("t/prompts.bak");
    MakeDirs("t/prompts.bak");
  }

  RecPromptData loaded;
  loaded[3] = "left over";
  const bool opened = themes::LoadPromptFile("t/prompts.txt", loaded);
  Expect(opened == (themeStanding == Standing::File), "LoadPromptFile result");
  ExpectSame(opened ? ReadPrompts(theme) : RecPromptData{}, loaded, "LoadPromptFile");

  themes::ConvertPrompts("data/prompts.dat", "t/prompts.txt");
  const bool converted = defaultStanding == Standing::File && themeStanding == Standing::File && !backupBlocked;
  if (!converted) {
    if (themeStanding == Standing::File)
      Expect(ReadFileOr("t/prompts.txt") == theme, "ConvertPrompts changed a prompt file it could not convert");
    if (!backupBlocked) Expect(ReadFileOr("t/prompts.bak") == "an older backup", "ConvertPrompts touched the backup");
    return;
  }
  Expect(ReadFileOr("t/prompts.bak") == theme, "ConvertPrompts: the backup is not the complete prompt file");
  const RecPromptData d = ReadPrompts(defaults);
  const RecPromptData t = ReadPrompts(theme);
  std::string reduced;
  for (std::size_t n = 0; n < kPromptCount; ++n)
    if (t[n] != d[n]) reduced += t[n] + "\n";
  Expect(ReadFileOr("t/prompts.txt") == reduced, "ConvertPrompts: the reduced prompt file is wrong");
  Expect(!IsFile("t/prompts.txt.tmp"), "ConvertPrompts left its work file");
}

}  // namespace
}  // namespace tav::fuzz

TAVRIN_FUZZ_SANDBOXED

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  tav::fuzz::Check(in);
  return 0;
}
