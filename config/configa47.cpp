// The conversion of the configuration record to the 8192-byte 1.12 A47
// layout.
#include "config/configfile.h"
#include "config/layouts.h"
#include "config/steps.h"
#include "lib/strings.h"

namespace tav {
namespace {

using namespace config;

void BuildA47(ConstBytes oldRec, Bytes rec) {
  kConfigToA47.Apply(oldRec, rec);
  // Built from the SystemPath already in the new record.
  PutStr(rec, kAttachPathA47, 80, Join({GetStr(rec, kSystemPathA47, 80), "attach", "/"}));
}

}  // namespace

bool ConvertConfigA47() {
  return RewriteConfig({"Updating Base configuration to 1.12 : ", "Success", kConfigA47Size, &BuildA47,
                        Length::CutToRecord});
}

}  // namespace tav
