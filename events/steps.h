// The event and server steps the driver runs (stamp "1.12 A37"): they write
// "event.new" and "servers.new", which the driver swaps in.
#pragma once

namespace tav {

bool ConvertServers();
bool ConvertEvents();

}  // namespace tav
