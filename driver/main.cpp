// tavrin-update: run from the BBS root directory; an optional first
// argument "PASSWORD" re-runs the password conversion of 1.12 A40.
#include <string>
#include <vector>

#include "driver/ladder.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tav::RunUpdater(args);
}
