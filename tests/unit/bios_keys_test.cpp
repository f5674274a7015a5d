/*
 * Checks the program's key table against a reference file, then checks the lookup by scancode.
 * Each reference row is matched to a table entry by name, and that entry's word for the row's
 * modifier is compared with the row's AH and AL. The row count and the ban on repeated pairs
 * together make the match complete: no key can lack a row for one of its modifiers.
 */
#include "host/keys/bios_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavro {
namespace {

struct ReferenceRow {
  std::string key, modifier, ah, al;
};

// The published table of the BIOS read, kept in the tests' data: tab-separated, '#' comments,
// a header line first.
std::vector<ReferenceRow> ReferenceTable() {
  // If the file cannot be opened, the loop reads nothing and the empty result fails the caller's
  // size check against a non-empty key table.
  std::ifstream in(TAVRO_TEST_DATA_DIR "/bios_int16_keys.tsv");
  std::vector<ReferenceRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReferenceRow row;
    std::getline(fields, row.key, '\t');
    std::getline(fields, row.modifier, '\t');
    std::getline(fields, row.ah, '\t');
    std::getline(fields, row.al, '\t');
    if (header) {
      EXPECT_EQ(row.key + " " + row.modifier + " " + row.ah + " " + row.al, "key modifier AH AL");
      header = false;
      continue;
    }
    rows.push_back(row);
  }
  return rows;
}

const BiosKey* KeyNamed(const std::string& name) {
  for (const BiosKey& k : BiosKeys())
    if (k.name == name) return &k;
  return nullptr;
}

TEST(BiosKeys, TheTableIsThePublishedOne) {
  const std::map<std::string, Modifier> modifiers = {{"none", Modifier::kNone},
                                                     {"Shift", Modifier::kShift},
                                                     {"Ctrl", Modifier::kCtrl},
                                                     {"Alt", Modifier::kAlt}};
  const std::vector<ReferenceRow> reference = ReferenceTable();
  ASSERT_EQ(reference.size(), 4 * BiosKeys().size());  // four modifiers for every key
  std::set<std::pair<std::string, std::string>> seen;
  for (const ReferenceRow& r : reference) {
    SCOPED_TRACE(r.key + " " + r.modifier);
    EXPECT_TRUE(seen.insert({r.key, r.modifier}).second) << "listed twice";
    const BiosKey* key = KeyNamed(r.key);
    // Fatal, because the pointer is dereferenced below; the next check likewise keeps at() from
    // throwing on an unknown modifier.
    ASSERT_NE(key, nullptr) << "missing from the program's table";
    ASSERT_EQ(modifiers.count(r.modifier), 1u);
    const BiosWord word = key->With(modifiers.at(r.modifier));
    if (r.ah == "--") {
      EXPECT_EQ(r.al, "--");
      EXPECT_EQ(word, kNothing);
    } else {
      ASSERT_NE(word, kNothing);
      // AH is the high byte and AL the low one: 0x1E61 matches the hex fields 1E and 61.
      EXPECT_EQ(*word >> 8, std::stoi(r.ah, nullptr, 16));
      EXPECT_EQ(*word & 0xFF, std::stoi(r.al, nullptr, 16));
    }
  }
}

TEST(BiosKeys, EachKeyIsFoundAtItsOwnPlace) {
  std::set<SDL_Scancode> places;
  for (const BiosKey& k : BiosKeys()) {
    EXPECT_TRUE(places.insert(k.scancode).second) << k.name;
    // Compares addresses, so the lookup must return the table's own entry, not an equal copy.
    EXPECT_EQ(FindBiosKey(k.scancode), &k) << k.name;
  }
  EXPECT_EQ(FindBiosKey(SDL_SCANCODE_SEMICOLON), nullptr);
  EXPECT_EQ(FindBiosKey(SDL_SCANCODE_PAUSE), nullptr);
}

}  // namespace
}  // namespace tavro
