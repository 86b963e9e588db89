// The fake folder listing: find-first semantics over the fake file tree, and the scripted dialogs.
#include "platform/fake/fake_folders.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_code_page.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

// Keeps the listing's order, so the tables below check order as well as content.
std::vector<std::string> Names(const std::vector<FoundFile>& found) {
  std::vector<std::string> names;
  for (const FoundFile& f : found) names.push_back(f.name);
  return names;
}

TEST(FakeFolderListingTest, ListsByPatternAndRequestedAttributes) {
  FakePlatform fake;
  // Putting a file is enough to make its folders: Pics and Sub show up below without an AddFolder.
  fake.files.Put("C:\\Pics\\a.JPG", "1234");
  fake.files.Put("C:\\Pics\\b.png", "");
  fake.files.Put("C:\\Pics\\hidden.jpg", "");
  fake.files.Put("C:\\Pics\\Sub\\deep.jpg", "");
  fake.files.Put("C:\\top.jpg", "");
  fake.folders.SetAttributes("C:\\Pics\\hidden.jpg", kAttrHidden | kAttrArchive);
  fake.folders.AddFolder("C:\\Pics\\Empty");
  struct Case {
    const char* pattern;
    std::uint32_t attributes;
    std::vector<std::string> want;
  };
  // The attributes asked for add to the plain files instead of narrowing them: kAttrHidden brings
  // in hidden.jpg beside a.JPG. Names come in byte order, so "Sub" stands before "a.JPG", and a
  // missing folder gives an empty list, not an error.
  const Case cases[] = {
      {"C:\\Pics\\*.*", 0, {"a.JPG", "b.png"}},
      {"C:\\Pics\\*.jpg", kAttrHidden, {"a.JPG", "hidden.jpg"}},
      {"C:\\Pics\\*", kAttrDirectory, {".", "..", "Empty", "Sub", "a.JPG", "b.png"}},
      {"c:\\pics\\?.png", 0, {"b.png"}},
      {"C:\\*.*", kAttrDirectory, {"Pics", "top.jpg"}},  // a drive's root has no "." or ".."
      {"C:\\Pics\\Empty\\*.*", kAttrDirectory, {".", ".."}},
      {"C:\\Missing\\*.*", kAttrDirectory, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Names(fake.folders.List(c.pattern, c.attributes)), c.want) << c.pattern;
  EXPECT_EQ(fake.folders.List("C:\\Pics\\a.jpg", 0).at(0).size, 4u);
}

// Code page 932: "\x83\x41" and "\x83\x61" are two katakana, not one letter in two cases, and
// "?" stands for a whole character; "\x95\x5C" is one character ending in the backslash byte.
TEST(FakeFolderListingTest, DoubleByteNamesAreWholeCharacters) {
  // Not used by name again: the code page holds through this object's lifetime, so it stands
  // before the first path is handled.
  const FakeAnsiCodePage japanese(932);
  FakePlatform fake;
  fake.files.Put("C:\\\x95\x5C\\\x83\x41.jpg", "1");
  fake.files.Put("C:\\\x95\x5C\\\x83\x61.jpg", "2");
  fake.files.Put("C:\\\x95\x5C\\ab.jpg", "3");
  fake.folders.AddFolder("C:\\\x95\x5C\\\x83\x5C");
  // Folding single bytes would make 0x61 and 0x41 the same, and the second Put would have
  // overwritten this file with "2".
  EXPECT_EQ(fake.files.Get("C:\\\x95\x5C\\\x83\x41.jpg"), "1");
  // "?.jpg" takes the two-byte names but not "ab.jpg", which has two characters before the dot.
  const struct {
    const char* pattern;
    std::vector<std::string> want;
  } cases[] = {
      {"C:\\\x95\x5C\\?.jpg", {"\x83\x41.jpg", "\x83\x61.jpg"}},
      {"C:\\\x95\x5C\\\x83\x61*", {"\x83\x61.jpg"}},
      {"C:\\\x95\x5C\\*", {".", "..", "ab.jpg", "\x83\x41.jpg", "\x83\x5C", "\x83\x61.jpg"}},
      {"C:\\*", {"\x95\x5C"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Names(fake.folders.List(c.pattern, kAttrDirectory)), c.want) << c.pattern;
}

TEST(FakeDialogsTest, AnswersFromTheScriptAndRunsMessagesInside) {
  FakeDialogs dialogs;
  int nested = 0;
  dialogs.insideCall = [&] { ++nested; };
  dialogs.messageAnswers = {DialogAnswer::No};
  // Answers are used in order; nullopt is a cancelled box, which returns false and leaves the
  // value alone.
  dialogs.inputAnswers = {std::nullopt, std::string("Holiday")};
  dialogs.pictureAnswers = {{"C:\\a.jpg", "C:\\b.jpg"}};
  EXPECT_EQ(dialogs.ShowMessageBox("Delete?", "Velmora", kMbYesNo), DialogAnswer::No);
  std::string value = "old";
  EXPECT_FALSE(dialogs.InputQuery("New", "Name:", value));
  EXPECT_EQ(value, "old");
  EXPECT_TRUE(dialogs.InputQuery("New", "Name:", value));
  EXPECT_EQ(value, "Holiday");
  // Two files are scripted, but with false only the first comes back.
  EXPECT_EQ(dialogs.OpenPictures("All|*.*", false).files, std::vector<std::string>{"C:\\a.jpg"});
  EXPECT_THROW(dialogs.BrowseForFolder("Folder"), Error);  // no answer scripted
  // One message box, two input boxes, one picture dialog and the folder dialog, whose hook ran
  // although the call then threw.
  EXPECT_EQ(nested, 5);
}

}  // namespace
}  // namespace velmora
