// The group files "groups_g.dat" and "groups_f.dat" in the data directory.
//
// Both conversions rebuild a group file under the work name
// "newgroups.temp" and rename it over the group file only when every record
// was read and written: after an error the old group file stays as it was
// and the work file is removed.
#pragma once

#include <string>
#include <string_view>

namespace tav {

// 1.10 A11 layout (63 bytes) to 1.12 A3 (67 bytes), numbering the groups
// from 1. A missing or unopenable group file is skipped. Returns the error
// text for the caller's status line, or an empty text when nothing failed.
std::string ConvertGroupFile(std::string_view fileName);
// 1.12 A3 layout (67 bytes) to 1.12 A46 (206 bytes); otherwise the same.
std::string RebuildGroupFile(std::string_view fileName);

}  // namespace tav
