// tavrin-sample: writes a sample Tavrin BBS installation into a directory.
//
//   tavrin-sample DIR [--users N] [--msgbases N] [--filebases N] [--files N]
//                 [--themes N] [--theme-files N] [--seed S] [--absolute]
//                 [--missing-percent P] [--revision R] [--large]
//
// The tree is written at "1.10 A11". A later --revision is reached by
// running the updater's own ladder in process up to the gate that starts at
// that revision (its console output is discarded); "1.12 A43", which no
// gate writes, is the "1.12 A40" tree stamped "1.12 A43". The same options
// always give the same tree, file times included.
#include <iostream>
#include <string>
#include <vector>

#include "tools/sample.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << tav::sample::Usage();
      return 0;
    }
  }
  std::string dir, error;
  tav::sample::Options options;
  if (!tav::sample::ParseArguments(args, dir, options, error)) {
    std::cerr << "tavrin-sample: " << error << "\n" << tav::sample::Usage();
    return 2;
  }
  tav::sample::Summary summary;
  if (!tav::sample::Generate(dir, options, error, &summary)) {
    std::cerr << "tavrin-sample: " << error << "\n";
    return 1;
  }
  std::cout << "Sample installation at v" << options.revision << " in " << dir << ": " << options.users
            << " users, " << options.msgBases << " message bases, " << options.fileBases << " file bases with "
            << summary.listedFiles << " listed files (" << summary.missingFiles << " not on disk), "
            << options.themes << " themes; " << summary.files << " files, " << summary.bytes << " bytes written\n";
  return 0;
}
