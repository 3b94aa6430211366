// The message- and file-base steps the driver runs.
#pragma once

namespace tav {

void ConvertLastRead();      // stamp "1.10 A11"
void CreateFileIndexes();    // stamp "1.10 A11"
bool ConvertScanSettings();  // stamp "1.12 A19"
bool ConvertFileBases();     // stamp "1.12 A37": "fbases.new"
bool ConvertMsgBases();      // stamp "1.12 A37": "mbases.new"
bool ConvertFileDatabase();  // stamp "1.12 A47"

}  // namespace tav
