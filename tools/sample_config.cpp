// The configuration record and the small lists of the sample tree:
// "tavrin.dat", the two group files, "event.dat" and "servers.dat".
#include <initializer_list>
#include <string_view>
#include <vector>

#include "config/layouts.h"
#include "events/layouts.h"
#include "tools/sample_tree.h"

namespace tav::sample {
namespace {

using config::kRecConfigData;
using config::kRecGroupData110;
using config::kTimeFormatBlock;
using events::kRecEventDataA37;
using events::kRecServerDataA37;

// The time-format blocks as the old release kept them (1.12 A37 clears
// them and 1.12 A39 fills them anew).
void FillTimeFormats(Bytes rec, Rng& rng) {
  // The field's offset is where block 0 starts, and block k lies k * kTimeFormatBlockSize bytes
  // further on, so block 2 begins two block sizes past it. The declared count bounds the loop.
  const std::uint32_t blocks = kRecConfigData["TimeFormatBlocks"].offset;
  for (std::uint32_t k = 0; k < kRecConfigData["TimeFormatBlocks"].type.count; ++k) {
    // The sub-span makes offset 0 the start of block k, which is what kTimeFormatBlock's offsets
    // count from. Its single draw per block continues the generator WriteConfig has already used
    // for its fills, so another draw up there changes these values too.
    Fields(rec.subspan(blocks + k * config::kTimeFormatBlockSize, config::kTimeFormatBlockSize))
        .Set(IntAt(kTimeFormatBlock, 0), 1)
        .Set(IntAt(kTimeFormatBlock, 1), rng.Below(3))
        .Set(IntAt(kTimeFormatBlock, 2), 5)
        .Set(IntAt(kTimeFormatBlock, 4), 500)
        .Set(IntAt(kTimeFormatBlock, 8), 0)
        .Set(StrNamed(kTimeFormatBlock, "TimeFormat"), k % 2 == 0 ? "MM/DD/YY HH:II" : "DD.MM.YY");
  }
}

// One record of a group file: the name goes to offset 0, the access string to 31 and the flag to
// 62. The views refer to the string literals in WriteGroups and are read only while WriteGroupFile
// runs.
struct Group {
  std::string_view name, access;
  std::uint8_t flag;  // 0 off, anything else on
};

// Writes the groups in list order, so a group's place in the braces is its record number, counted
// from 0.
bool WriteGroupFile(const Installation& at, std::string_view fileName, std::initializer_list<Group> groups) {
  const auto& L = kRecGroupData110;
  std::vector<std::uint8_t> file;
  // The span from AppendRecord is used up within this one statement. It must not be kept for the
  // next round, because the next append may move the vector's storage.
  for (const Group& g : groups)
    Fields(AppendRecord(file, L.size)).Set(StrAt(L, 0), g.name).Set(StrAt(L, 31), g.access).Set(IntAt(L, 62), g.flag);
  return at.tree.File(at.DataFile(fileName), file, kInstallTime);
}

// One record of "event.dat". The minutes count from midnight: 180 is 03:00, 240 is 04:00 and 300
// is 05:00.
struct Event {
  std::string_view name, command, second;
  std::uint16_t minutes;  // time of day
};

}  // namespace

// Builds the single configuration record in memory and writes it in one go. The file name is
// passed as it stands, so the file lands directly in the root of the tree, while the other lists
// take their path from DataFile.
bool WriteConfig(const Installation& at) {
  const auto& L = kRecConfigData;
  Rng rng(at.options.seed, "config");
  std::vector<std::uint8_t> file;
  // `f` points into the vector's storage, so nothing may be appended to `file` while it is in use.
  Fields f(AppendRecord(file, L.size));
  // The Set calls can be reordered freely as long as they touch different bytes, but the Fill
  // calls cannot: they share one generator and take one number per byte, so adding, moving or
  // resizing one changes the bytes of those after it. The offsets in StrAt, IntAt and BytesAt are
  // checked against the layout at compile time; a wrong one does not build.
  f.Set(StrNamed(L, "VersionStamp"), kWrittenRevision)
      .Set(IntAt(L, 9), 1)
      .Set(IntAt(L, 13), 20050301)  // cleared at 1.12 A37
      .Set(StrNamed(L, "SystemPath"), at.SystemPath())
      .Set(StrNamed(L, "DataPath"), at.Text(kDataDir))
      .Set(StrAt(L, 179), at.Text("logs/"))
      .Set(StrAt(L, 260), at.Text(kMsgDir))
      .Set(StrNamed(L, "ThemePath"), at.Text("text/"))
      .Set(StrAt(L, 422), at.Text(kFilesDir))
      .Set(StrAt(L, 503), at.Text("temp/"))
      .Set(StrAt(L, 584), at.Text("semaphore/"))
      .Set(StrAt(L, 665), at.Text("doors/"))
      .Set(StrAt(L, 746), at.Text("nodes/"))
      .Fill(BytesAt(L, 827), rng)
      .Set(StrAt(L, 908), at.Text("upload/"))
      .Set(StrAt(L, 989), "Tavrin Sample Board")
      .Set(StrAt(L, 1020), "Sample Sysop")
      .Set(StrAt(L, 1051), "TSB")
      .Set(StrAt(L, 1067), "Riverton")
      .Set(StrAt(L, 1083), "bbs.example.org")
      .Set(IntAt(L, 1114), 23)
      .Set(StrAt(L, 1116), "Sysop")
      .Fill(BytesAt(L, 1137), rng)
      .Set(StrNamed(L, "DefaultTheme"), ThemeFileName(0))
      .SetAll(IntAt(L, 1179), {1, 0, 1, 1, 0, 3, 10})
      .Set(StrAt(L, 1186), "Welcome to the sample board")
      .Set(IntAt(L, 1220), 60)
      .Set(StrAt(L, 1224), "s20")
      .Set(StrAt(L, 1245), "s255")
      .Set(StrAt(L, 1261), "New users: apply here", 0)
      .Set(StrAt(L, 1261), "Validated users", 1)
      .Set(StrAt(L, 1385), "Tavrin Sample Board - Riverton", 0)
      .Set(StrAt(L, 1385), "Running since 1996", 1)
      .Set(IntAt(L, 1878), 1024)
      .Set(StrAt(L, 1880), "QWKMAIL")
      .Fill(BytesAt(L, 1927), rng)
      .Set(StrAt(L, 2102), "The sample board's origin line")
      .SetAll(IntAt(L, 2153), {1, 2, 3})
      .SetAll(IntAt(L, 2156), {4, 5, 6, 7, 8})
      .Fill(BytesAt(L, 2254), rng)
      .Fill(BytesAt(L, 2316), rng)
      .Fill(BytesAt(L, 2586), rng)
      .Set(StrAt(L, 2796), "ANSI", 0)
      .Set(StrAt(L, 2796), "ASCII", 1)
      .Set(StrAt(L, 3066), "Regular user", 0)
      .Set(StrAt(L, 3066), "Co-sysop", 1)
      .Set(StrAt(L, 3855), "SAMPLE")
      .Set(StrAt(L, 3864), at.Text("doors/dropfile/"), 0)
      .Set(IntAt(L, 4112), 300)
      .SetAll(IntAt(L, 4123), {1, 25, 3, 0, 0, 1})
      .Set(StrAt(L, 4129), at.Text("netmail/"))
      .Set(StrAt(L, 4210), "Sysop", 0)
      .Set(StrAt(L, 4365), "sysop@example.org")
      .Fill(BytesAt(L, 4391), rng)
      .Set(IntAt(L, 4413), 7)
      .Fill(BytesAt(L, 4414), rng)
      .Set(IntAt(L, 4437), 2)
      .Set(StrAt(L, 4439), "smtp.example.org")
      .Fill(BytesAt(L, 4471), rng)
      .Set(StrAt(L, 4504), "Sample Network")
      .Set(IntAt(L, 4525), 9)   // set to 0 at 1.12 A37
      .Set(StrAt(L, 4526), "news.example.org")
      .Set(StrAt(L, 4558), "an older copy of the temp path")
      .Fill(BytesAt(L, 4639), rng)
      .Set(StrAt(L, 4646), at.Text("webdocs/"))
      .SetAll(IntAt(L, 4727), {0, 1})
      .Fill(BytesAt(L, 4735), rng)
      .Set(StrAt(L, 4767), "Tavrin Sample Board web pages")
      .Set(StrAt(L, 4828), "Visitor")
      .Set(StrAt(L, 4859), "Sample")
      .SetAll(IntAt(L, 4883), {3, 3, 3, 3, 3, 3})  // cleared at 1.12 A37
      .Set(IntAt(L, 4889), 77)
      .Fill(BytesAt(L, 4900), rng);
  // The vector holds exactly one record here, so a span over all of it has the record's own
  // offsets.
  FillTimeFormats(Bytes(file), rng);
  return at.tree.File("tavrin.dat", file, kInstallTime);
}

// The second file is attempted only when the first was written. Between them the flags take the
// values 0, 1 and 7, so a reader that tests for 1 instead of nonzero would treat "Networks"
// differently.
bool WriteGroups(const Installation& at) {
  return WriteGroupFile(at, "groups_g.dat",
                        {{"Local Areas", "s10", 1}, {"Sysop Only", "s255", 0}, {"Networks", "s20", 7}}) &&
         WriteGroupFile(at, "groups_f.dat", {{"Public Files", "s10", 1}, {"Uploads", "s20", 0}});
}

// Writes three event records that differ in texts, time, ordinal and two switches, and draws what
// is left from the "events" stream.
bool WriteEvents(const Installation& at) {
  const auto& L = kRecEventDataA37;
  Rng rng(at.options.seed, "events");
  constexpr Event kEvents[] = {{"Nightly maintenance", "./maint nightly", "maintenance done", 180},
                               {"Mail exchange", "./mailer poll", "mail polled", 240},
                               {"Weekly packing", "./pack --all", "bases packed", 300}};
  std::vector<std::uint8_t> file;
  // The bound is written out and has to follow the length of kEvents. `k` is also stored, as the
  // ordinal at offset 42.
  for (std::uint8_t k = 0; k < 3; ++k) {
    const Event& e = kEvents[k];
    // In the seven-element list at offset 45 the sixth element is 0 for k = 2 and 1 otherwise, and
    // the value at 375 alternates 0, 1, 0. The number at 376 is drawn before the fill at 381, as
    // chained calls run from left to right.
    Fields(AppendRecord(file, L.size))
        .Set(IntAt(L, 0), 1)
        .Set(StrAt(L, 1), e.name)
        .Set(IntAt(L, 42), k)
        .Set(IntAt(L, 43), e.minutes)
        .SetAll(IntAt(L, 45), {1, 1, 1, 1, 1, k == 2 ? 0u : 1u, 1})
        .Set(StrAt(L, 52), e.command)
        .Set(StrAt(L, 213), e.second)
        .Set(IntAt(L, 374), 1)
        .Set(IntAt(L, 375), k % 2)
        .Set(IntAt(L, 376), rng.Below(100000))
        .Set(IntAt(L, 380), 1)
        .Fill(BytesAt(L, 381), rng);
  }
  return at.tree.File(at.DataFile("event.dat"), file, kInstallTime);
}

bool WriteServers(const Installation& at) {
  const auto& L = kRecServerDataA37;
  Rng rng(at.options.seed, "servers");
  // The port is held twice, as text and as a number. Neither is derived from the other, so both
  // have to be changed together.
  struct Server {
    std::string_view name, description, port;
    std::uint16_t portNumber;
  };
  constexpr Server kServers[] = {{"Telnet", "Telnet login server", "23", 23},
                                 {"HTTP", "Web server of the board", "80", 80}};
  std::vector<std::uint8_t> file;
  // Set stores integers low byte first, so 0x0100007F lands in the file as the bytes 7F 00 00 01,
  // the order in which the address is read. Apart from the texts, the port number and the fill,
  // the records are equal.
  for (const Server& s : kServers)
    Fields(AppendRecord(file, L.size))
        .Set(IntAt(L, 0), 1)
        .Set(StrAt(L, 1), s.name)
        .Set(StrAt(L, 21), s.description)
        .Set(IntAt(L, 61), 1)
        .Set(IntAt(L, 62), 0x0100007F)  // 127.0.0.1
        .Set(StrAt(L, 66), s.port)
        .Set(IntAt(L, 73), s.portNumber)
        .Set(IntAt(L, 75), 10)
        .Set(IntAt(L, 77), 1)
        .Set(IntAt(L, 78), 0)
        .Set(IntAt(L, 79), 300)
        .Set(IntAt(L, 81), 1)
        .Set(IntAt(L, 82), 2)
        .Set(IntAt(L, 83), 3)
        .Set(IntAt(L, 84), 1024)
        .Set(IntAt(L, 86), 4)
        .Set(IntAt(L, 87), 60)
        .Set(IntAt(L, 89), 5)
        .Set(IntAt(L, 90), 6)
        .Set(IntAt(L, 91), 7)
        .Set(IntAt(L, 92), 8)
        .Set(IntAt(L, 93), 9)
        .Fill(BytesAt(L, 94), rng);
  return at.tree.File(at.DataFile("servers.dat"), file, kInstallTime);
}

}  // namespace tav::sample
