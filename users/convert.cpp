// The user record conversions: the 1.12 A39 layout, and the password
// records of 1.12 A40.
//
// Both read "users.dat" and write "users.new", which the driver renames
// over "users.dat" after the gate. "users.new" holds the passwords, so it
// gets the permission bits of "users.dat". After a read or write error the
// partial "users.new" is removed: only a complete file may be swapped in.
#include <algorithm>
#include <string>
#include <vector>

#include "lib/console.h"
#include "lib/dates.h"
#include "lib/fileops.h"
#include "lib/prefix.h"
#include "lib/recfile.h"
#include "users/layouts.h"
#include "users/steps.h"
#include "users/users.h"

namespace tav {
namespace {

using namespace users;

// Builds the record written to "users.new" from one read from "users.dat".
using ConvertUser = void (*)(ConstBytes oldRec, Bytes newRec);

std::span<std::uint8_t, kPasswordRecordSize> PasswordRecOf(Bytes rec) {
  return rec.subspan<kPasswordRec, kPasswordRecordSize>();
}

std::int32_t JulianDayOf(std::string_view date) { return IsDateStr(date) ? DateStrToJulian(date) : 0; }

void ConvertToA39(ConstBytes oldRec, Bytes newRec) {
  kUserA37ToA39.Apply(oldRec, newRec);
  // Kind 0, the text as typed; 1.12 A40 rebuilds it from the copy at 1412.
  const std::string password = GetStr(oldRec, kPlainPasswordA37, 15);
  std::copy(password.begin(), password.end(), newRec.begin() + kPasswordRec + kPasswordText);
  for (std::size_t i = 0; i < 2; ++i)
    PutI32(newRec, kJulianDayA39[i], JulianDayOf(GetStr(oldRec, kDateA37[i], 8)));
}

// Records without a pending text are carried unchanged, whatever kind of
// password record they hold, so a second run changes nothing.
void ConvertToA40(ConstBytes oldRec, Bytes newRec) {
  CopyBytes(newRec, 0, oldRec, 0, kUserSize);
  const std::string pending = GetStr(newRec, kPlainPassword, kPlainPasswordSize - 1);
  if (pending.empty()) return;
  BuildPasswordRecord(pending, PasswordRecOf(newRec));
  ZeroBytes(newRec, kPlainPassword, kPlainPasswordSize);
}

bool Finish(std::string_view text, bool ok) {
  console::Line(text);
  return ok;
}

// The empty text when every whole record was converted, else the error.
std::string ConvertRecords(RecordFile& from, RecordFile& to, ConvertUser convert) {
  std::vector<std::uint8_t> oldRec(kUserSize);
  std::vector<std::uint8_t> newRec(kUserSize);
  while (!from.Eof()) {
    if (from.ReadRecord(oldRec.data()) != kOk) return "UNABLE TO READ USERS.DAT";
    ZeroBytes(newRec, 0, kUserSize);
    convert(oldRec, newRec);
    if (to.WriteRecord(newRec.data()) != kOk) return "UNABLE TO WRITE USERS.NEW";
  }
  return {};
}

bool ConvertUserFile(ConvertUser convert) {
  console::Label("Updating User records to 1.12 : ");
  const std::string oldPath = DataFile("users.dat");
  const std::string newPath = DataFile("users.new");
  RecordFile from(oldPath);
  const IoCode opened = from.Open(kUserSize);
  if (opened == kNotFound) return Finish("No database found", true);  // a system without users
  if (opened != kOk) return Finish("UNABLE TO OPEN USERS.DAT", false);
  RecordFile to(newPath);
  if (to.Create(kUserSize, oldPath) != kOk) return Finish("UNABLE TO CREATE USERS.NEW", false);

  std::string error = ConvertRecords(from, to, convert);
  if (to.Close() != kOk && error.empty()) error = "UNABLE TO WRITE USERS.NEW";
  from.Close();
  if (!error.empty()) {
    EraseFile(newPath);
    return Finish(error, false);
  }
  return Finish("Success", true);
}

}  // namespace

bool ConvertUsersA39() { return ConvertUserFile(&ConvertToA39); }

bool ConvertUsersA40() { return ConvertUserFile(&ConvertToA40); }

}  // namespace tav
