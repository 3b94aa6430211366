// The version ladder: the start-up, the nine gates and the closing lines.
//
// `RunUpdater` is the whole run of the program, callable in process (the
// tests and the whole-run fuzz target use it): it prints the banner, reads
// the configuration prefix from "tavrin.dat" in the current directory,
// walks the gates against the in-memory stamp and returns the exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tav {

inline constexpr std::string_view kBanner = "Tavrin BBS Data File Updater v1.12 A49";
inline constexpr std::string_view kLatestRevision = "1.12 A49";

// The known revisions, in ladder order.
inline constexpr std::string_view kRevisions[] = {"1.10 A11", "1.12 A3",  "1.12 A19", "1.12 A37",
                                                  "1.12 A39", "1.12 A40", "1.12 A43", "1.12 A44",
                                                  "1.12 A46", "1.12 A47", "1.12 A49"};

int RunUpdater(const std::vector<std::string>& args);

// The same run, stopping before the gate that starts at `stopAt` (as if the
// run had been ended there): the sample generator uses it to bring an
// installation to an intermediate revision. An empty `stopAt` never stops.
int RunUpdaterUntil(const std::vector<std::string>& args, std::string_view stopAt);

}  // namespace tav
