// The operations the theme steps are built from.
//
// ConvertThemeData (steps.h) rewrites the theme records; ConvertThemes moves
// every theme into a directory of its own, copying its files with
// CopyThemeFiles, reducing its prompt file with ConvertPrompts and
// describing it with WriteThemeIni, and then removes the old directories
// with RemoveOldThemeDir.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/bytes.h"
#include "lib/recfile.h"
#include "themes/layouts.h"

namespace tav::themes {

// Opens an existing record file for reading only (the theme steps never
// write "theme.dat" in place).
IoCode OpenForReading(RecordFile& file, std::uint32_t recordSize);

// Builds the 1.12 A19 record from a 1.12 A3 record.
void ConvertThemeRecord(ConstBytes oldRecord, Bytes newRecord);

// Copies every file directly in `source` into `target`, keeping file times;
// the tool files go to `toolTarget` instead when it is not empty. True when
// every file was copied.
bool CopyThemeFiles(const std::string& source, const std::string& target, const std::string& toolTarget);

// Reads the prompt lines of a prompt file; false when it cannot be opened.
bool LoadPromptFile(const std::string& name, RecPromptData& prompts);
// Cuts `themeFile` down to the prompts that differ from `defaultFile`,
// keeping the complete file beside it under the extension ".bak".
void ConvertPrompts(const std::string& defaultFile, const std::string& themeFile);

// Writes the theme definition file for one theme record; the code of
// creating the file (0 when it was written).
IoCode WriteThemeIni(const std::string& path, const ThemeRecordA19& record);

// Directories the removal pass must never empty: the installation's own
// directories and the theme directories this run has filled. A directory
// is refused when it is one of them or contains one of them, by resolved
// path, so another spelling or a symbolic link does not get past.
class ProtectedDirs {
 public:
  // Remembers `dir` by its resolved path; a directory that cannot be
  // resolved does not exist and so needs no protection.
  void Add(const std::string& dir);
  // True when `dir` is or contains a protected directory, or cannot be
  // resolved (then nothing is known about what it holds).
  bool Refuses(const std::string& dir) const;

 private:
  std::vector<std::string> resolved_;
};

// Empties and removes one old theme directory; reports a directory that is
// protected or cannot be removed.
void RemoveOldThemeDir(const std::string& path, const ProtectedDirs& guard);

}  // namespace tav::themes
