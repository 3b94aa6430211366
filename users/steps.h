// The user steps the driver runs. Both write "users.new" in the data
// directory; the driver renames it over "users.dat".
#pragma once

namespace tav {

bool ConvertUsersA39();  // stamp "1.12 A37"
bool ConvertUsersA40();  // stamp "1.12 A39", and password mode

}  // namespace tav
