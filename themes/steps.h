// The theme steps the driver runs.
//
// Both may end the program on a fatal condition. They do not exit
// themselves: they return the exit status the program must end with, and
// the driver ends the run at once, without the closing lines and with the
// stamp unchanged. An empty result means the ladder goes on.
#pragma once

#include <optional>

namespace tav {

using ProgramEnd = std::optional<int>;

ProgramEnd ConvertThemeData();  // stamp "1.12 A3"
ProgramEnd ConvertThemes();     // stamp "1.12 A40" or "1.12 A43"; ends with ConvertConfigThemes

}  // namespace tav
