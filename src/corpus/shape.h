// The shape of the collection: its ten sections in order, each with its title, its number
// of entries and the file of the book (texts/ in the sources) that holds its texts, and how
// the entries flow through the seven Volumes. The program, the corpus builder and the tests
// read this one table; the program reads no file for it.
#pragma once

#include <array>
#include <string_view>

namespace quillory {

inline constexpr int kVolumeCount = 7;
inline constexpr int kSectionCount = 10;

struct SectionShape {
  int number;  // 1..10
  std::string_view title;
  int entries;
  std::string_view file;  // in texts/
  bool own;               // written for Quillory, not taken from the fortune files
};

inline constexpr std::array<SectionShape, kSectionCount> kSections = {{
    {1, "Assorted quotes from various sources", 2930, "01-assorted-quotes", false},
    {2, "Men and women", 266, "02-men-and-women", false},
    {3, "Some words of my own on men and women", 114, "03-own-men-and-women", true},
    {4, "Love", 151, "04-love", false},
    {5, "Some words of my own on love", 128, "05-own-love", true},
    {6, "Marriage", 276, "06-marriage", false},
    {7, "Some words of my own on marriage", 43, "07-own-marriage", true},
    {8, "Assorted jewels", 605, "08-assorted-jewels", false},
    {9, "Some gems of my own", 177, "09-own-gems", true},
    {10, "The thinking man's dictionary", 359, "10-dictionary", false},
}};

// The entries of each Volume; the sections run consecutively through them.
inline constexpr std::array<int, kVolumeCount> kVolumeEntries = {708, 713, 655, 703, 776, 899, 595};

// The titles of the ten sections, in order.
inline constexpr std::array<std::string_view, kSectionCount> kSectionTitleTexts = [] {
  std::array<std::string_view, kSectionCount> titles{};
  for (int s = 0; s < kSectionCount; ++s) titles[s] = kSections[s].title;
  return titles;
}();

// Every section has its number in order, and the Volumes hold exactly the sections' entries.
inline constexpr bool ShapeHolds() {
  int sections = 0;
  int volumes = 0;
  for (int s = 0; s < kSectionCount; ++s) {
    if (kSections[s].number != s + 1) return false;
    sections += kSections[s].entries;
  }
  for (int entries : kVolumeEntries) volumes += entries;
  return sections == volumes;
}
static_assert(ShapeHolds());

}  // namespace quillory
