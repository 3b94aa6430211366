// The configuration and group steps the driver runs.
//
// Each writes its own status line. The configuration steps read and write
// "tavrin.dat" in the current directory themselves; the group steps work
// on "groups_g.dat" and "groups_f.dat" in the data directory.
#pragma once

namespace tav {

bool ConvertConfigA39();    // stamp "1.12 A37"
bool ConvertConfigA40();    // stamp "1.12 A39"
bool ConvertConfigThemes(); // last action of ConvertThemes
void ConvertConfigA46();    // stamp "1.12 A44"; rebuilds both group files
bool ConvertConfigA47();    // stamp "1.12 A46"
void ConvertGroups();       // stamp "1.10 A11"

}  // namespace tav
