// Sample installations for the end-to-end and crash tests: a small
// generated board in a scratch directory, and the small edits the tests
// make to it (the stamp, the data directory, a file removed).
#pragma once

#include <string>
#include <string_view>

namespace tav::test {

// Writes the small sample installation at `revision` into `dir`.
void MakeInstallation(const std::string& dir, std::string_view revision);

// The stamp and the data directory of "tavrin.dat" in `dir`.
std::string StampOf(const std::string& dir);
void SetStamp(const std::string& dir, std::string_view stamp);
void SetDataPath(const std::string& dir, std::string_view dataPath);

}  // namespace tav::test
