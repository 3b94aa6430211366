// Kind-0 password records.
#include <algorithm>
#include <string>

#include "lib/bytes.h"
#include "lib/strings.h"
#include "users/layouts.h"
#include "users/users.h"

namespace tav {

// Takes the upper-cased copy before zeroing, so the password may view the record itself. The
// zeroing also sets kind 0 and pads short texts.
void BuildPasswordRecord(std::string_view password, std::span<std::uint8_t, kPasswordRecordSize> record) {
  const std::string text = UpperStr(password.substr(0, users::kPasswordTextSize));
  ZeroBytes(record, 0, record.size());
  std::copy(text.begin(), text.end(), record.begin() + users::kPasswordText);
}

}  // namespace tav
