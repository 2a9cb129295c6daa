// The list of lab_b's slices is written once, in data_slices.txt; the manual
// pages and the README, which must spell it out, are held to it here.
#include <lab48/data_slices.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace lab::lab_b {
namespace {

void Append(std::string& list, const std::string& item) {
  if (!list.empty()) list += ' ';
  list += item;
}

// The text of a file with each run of blanks and line ends made one blank.
std::string Flattened(const char* path) {
  std::ifstream in(path);
  std::string text, word;
  while (in >> word) Append(text, word);
  return text;
}

// The slices, each in `form` (its "%n" the start, "%k" the count), separated by blanks.
std::string Listed(const std::string& form) {
  std::string list;
  for (const auto& [nc, kc] : kDataSlices) {
    std::string item = form;
    item.replace(item.find("%n"), 2, std::to_string(nc));
    item.replace(item.find("%k"), 2, std::to_string(kc));
    Append(list, item);
  }
  return list;
}

TEST(LabBDataSlices, EveryDocumentListsThemAsTheProgramReadsThem) {
  std::string names;
  for (const auto& [nc, kc] : kDataSlices) Append(names, DataFileName(nc, kc).c_str());
  EXPECT_EQ(names, Listed("isx%n%k.isx"));
  const struct {
    const char* document;
    std::string list;
  } cases[] = {
      {LAB_SOURCE_DIR "/man/lab_b.1", names},
      {LAB_SOURCE_DIR "/man/Fillgen.1", Listed("\"%n %k\"")},
      {LAB_SOURCE_DIR "/README.md", names},
      {LAB_SOURCE_DIR "/README.md", Listed("(%n %k)")},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Flattened(c.document).find(c.list), std::string::npos) << c.document << " lacks " << c.list;
  }
}

}  // namespace
}  // namespace lab::lab_b
