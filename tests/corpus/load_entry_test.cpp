/*
 * Checks how stored entries are decoded into lines, using small collections built in memory.
 * OneVolume makes a fixture, State() turns it into a CorpusState, and LoadEntry fills that state's
 * EntryLines and LineCount, which the next load overwrites. LoadEntryUpperCase writes to a
 * separate JoinedEntry and is judged against LoadEntry's own result, so the same table of cases
 * serves both decoders. The tests of broken collections alter the fixture's bytes first; those
 * that change volume or index bytes call Refresh before taking data or a state from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "support/fixture_corpus.h"
#include "text/text.h"

namespace quillory {
namespace {

using test::FixtureCorpus;

// Lines 1..LineCount of the decoded entry.
std::vector<std::string> Lines(const CorpusState& corpus) {
  std::vector<std::string> lines;
  // Lines count from 1, so slot 0 is left out of the result.
  for (int l = 1; l <= corpus.LineCount; ++l) lines.push_back(corpus.EntryLines[l].str());
  return lines;
}

// LoadEntryUpperCase of entry n gives LoadEntry's LineCount and lines upper-cased, back to
// back, each followed by the separator, and leaves EntryLines as they were.
void ExpectUpperCaseDecodeMatches(CorpusState& corpus, std::uint16_t n) {
  LoadEntry(corpus, n);
  std::vector<std::string> expected;
  for (int l = 1; l <= corpus.LineCount; ++l) expected.push_back(UpperCase(corpus.EntryLines[l]));
  // Kept aside because the next LoadEntry overwrites LineCount. The expected lines are already
  // copies.
  const std::uint8_t line_count = corpus.LineCount;
  // EntryLines now hold another entry, which the upper-case decode must leave alone.
  LoadEntry(corpus, n == 1 ? 2 : 1);
  const CorpusState before = corpus;

  // A separator that also occurs in the text does no harm to the layout.
  for (const char separator : {'\r', 'X'}) {
    JoinedEntry entry;
    LoadEntryUpperCase(corpus, n, separator, entry);
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop below from
    // running on a wrong line count.
    ASSERT_EQ(entry.LineCount, line_count) << "entry " << n;
    EXPECT_EQ(entry.starts[1], 0);
    std::vector<std::string> got;
    for (int l = 1; l <= entry.LineCount; ++l) {
      got.emplace_back(entry.Line(l));
      // The start after the last line is filled in too, so the separator of line l is the
      // character just before starts[l + 1]. For the lines "" and "AB" the characters are
      // separator, A, B, separator, and the starts are 0, 1 and 4.
      EXPECT_EQ(entry.chars[entry.starts[l + 1] - 1], separator) << "line " << l;
    }
    EXPECT_EQ(got, expected) << "entry " << n;
  }
  EXPECT_EQ(corpus.LineCount, before.LineCount);
  EXPECT_EQ(corpus.EntryLines, before.EntryLines);
}

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  // Appending one character at a time keeps a zero byte, which would end a string built from a
  // literal.
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// Volume 1 holds `entries`, every other Volume one plain entry; one section per Volume.
FixtureCorpus OneVolume(const std::vector<std::string>& entries,
                        const std::vector<std::string>& dictionary = {}) {
  std::array<std::vector<std::string>, kVolumeCount> volumes;
  std::array<std::vector<std::uint16_t>, kVolumeCount> starts;
  volumes[0] = entries;
  starts[0] = {1};
  // The other Volumes hold one entry each, so numbering goes straight on: with two entries in
  // Volume 1, the entry of Volume 2 is number 3.
  for (int v = 1; v < kVolumeCount; ++v) {
    volumes[v] = {"Volume entry\r\n"};
    starts[v] = {1};
  }
  return FixtureCorpus(volumes, starts, dictionary);
}

std::vector<std::string> TestDictionary() {
  std::vector<std::string> dictionary(kDictionaryCodes);
  // A code's index is the code minus 127. The fillers differ from one another, so a lookup in the
  // wrong place shows which index was used: code 128 would give "d1".
  for (int i = 0; i < kDictionaryCodes; ++i) dictionary[i] = "d" + std::to_string(i);
  dictionary[0] = "the ";     // code 127
  dictionary[127] = "ABCDE";  // code 254
  return dictionary;
}

struct DecodeCase {
  const char* name;
  std::string stored;  // entry 2 of Volume 1, between terminators
  // Holds one line more than there are carriage returns, since the text after the last one counts
  // as a line even when empty. A case that starts and ends with "\r\n" thus has an empty first and
  // last line.
  std::vector<std::string> lines;
};

// Both tests below run once for each DecodeCase in the table.
class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesStoredBytesIntoLines) {
  const DecodeCase& c = GetParam();
  // The entry placed in front makes the case entry 2, so decoding starts at an offset inside the
  // Volume and not at its first byte.
  const FixtureCorpus fixture = OneVolume({"First\r\n", c.stored}, TestDictionary());
  CorpusState corpus = fixture.State();
  LoadEntry(corpus, 2);
  EXPECT_EQ(Lines(corpus), c.lines);
}

TEST_P(DecodeTest, UpperCaseDecodeIsTheLinesUpperCased) {
  const FixtureCorpus fixture = OneVolume({"First\r\n", GetParam().stored}, TestDictionary());
  CorpusState corpus = fixture.State();
  ExpectUpperCaseDecodeMatches(corpus, 2);
}

// These runs bring a tab up against the limit of 80 characters: after 75 there is room for 5
// blanks, after 76 for 4, and the Z that follows is dropped.
const std::string k75(75, 'a');
const std::string k76(76, 'b');

// A carriage return ends a line whether or not a line feed follows, and a line feed by itself adds
// nothing: "\r\nA\rB\r\n" has three carriage returns and gives four lines. Case names become part
// of the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    ::testing::Values(
        DecodeCase{"TabStartsLine", "\r\n\tX\r\n", {"", "        X", ""}},
        DecodeCase{"TabEndsLineOf75", "\r\n" + k75 + "\t\r\n", {"", k75 + "     ", ""}},
        DecodeCase{"TabPastColumn80IsCut", "\r\n" + k76 + "\tZ\r\n", {"", k76 + "    ", ""}},
        DecodeCase{"DictionaryCodes",
                   "\r\n" + Bytes({127}) + "end" + Bytes({254}) + "\r\n",
                   {"", "the endABCDE", ""}},
        DecodeCase{"Byte255IsItself",
                   "\r\n" + Bytes({'a', 255, 'b'}) + "\r\n",
                   {"", Bytes({'a', 255, 'b'}), ""}},
        DecodeCase{"IgnoredControlCodesVanish",
                   "\r\nA" + Bytes({3, 4, 5, 6, 16, 17}) + "B\r\n",
                   {"", "AB", ""}},
        DecodeCase{"OtherControlCodesAreCharacters",
                   "\r\n" + Bytes({0, 1, 2, 7, 8, 11, 12, 14, 15, 18, 24, 31}) + "\r\n",
                   {"", Bytes({0, 1, 2, 7, 8, 11, 12, 14, 15, 18, 24, 31}), ""}},
        DecodeCase{
            "SectionMarkIsNotShown", "\r\n~Begins a section\r\n", {"", "Begins a section", ""}},
        DecodeCase{"LoneLineFeedIsDropped", "\r\nA\nB\r\n", {"", "AB", ""}},
        DecodeCase{"CarriageReturnAloneEndsLine", "\r\nA\rB\r\n", {"", "A", "B", ""}},
        DecodeCase{"OnlyEmptyLines", "\r\n\r\n\r\n", {"", "", "", ""}},
        DecodeCase{"SeveralLines", "\r\nOne\r\n\t-- Two\r\n", {"", "One", "        -- Two", ""}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(LoadEntryTest, FirstEntryOfVolumeHasTextFromLineOne) {
  const FixtureCorpus fixture = OneVolume({"~Top line\r\nSecond\r\n", "\r\nNext\r\n"});
  CorpusState corpus = fixture.State();
  LoadEntry(corpus, 1);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{"Top line", "Second", ""}));
  // The first entry of Volume 2 is entry 3 here.
  LoadEntry(corpus, 3);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{"Volume entry", ""}));
}

TEST(LoadEntryTest, EarlierEntryLeavesNoTrace) {
  const FixtureCorpus fixture = OneVolume(
      {"First\r\n", "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n", "\r\nShort\r\n"});
  CorpusState corpus = fixture.State();
  LoadEntry(corpus, 3);
  const std::vector<std::string> alone = Lines(corpus);
  LoadEntry(corpus, 2);
  // Ten carriage returns, one leading and nine after the digits, make eleven lines.
  EXPECT_EQ(corpus.LineCount, 11);
  LoadEntry(corpus, 3);
  EXPECT_EQ(Lines(corpus), alone);
  EXPECT_EQ(alone, (std::vector<std::string>{"", "Short", ""}));
  // Entry 3 has three lines, so slots 4 to 11 still held entry 2's text until this load; they must
  // be empty, not merely beyond LineCount.
  for (int l = corpus.LineCount + 1; l <= kMaxEntryLines; ++l) {
    EXPECT_TRUE(corpus.EntryLines[l].empty()) << "line " << l;
  }
  // Loading the entry that is already loaded must give the same lines again.
  LoadEntry(corpus, 3);
  EXPECT_EQ(Lines(corpus), alone);
}

TEST(AttachCorpusTest, DecodesWithTheDictionaryAsItStandsWhenAttached) {
  FixtureCorpus fixture =
      OneVolume({"First\r\n", "\r\n" + Bytes({127}) + "\r\n"}, TestDictionary());
  CorpusState corpus;
  AttachCorpus(corpus, fixture.data());
  LoadEntry(corpus, 2);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{"", "the ", ""}));
  // The same blocks at the same addresses, with code 127 now standing for "new".
  const std::string now = "new";
  // A dictionary record is a length byte followed by its characters. "new" is shorter than "the ",
  // so it is written over the old record without resizing the vector, and the addresses stay the
  // same.
  fixture.dictionary_bytes[0] = static_cast<std::uint8_t>(now.size());
  std::copy(now.begin(), now.end(), fixture.dictionary_bytes.begin() + 1);
  // Attaching again has to read the dictionary afresh; a decoder that recognised the data by
  // address alone would still give "the ".
  AttachCorpus(corpus, fixture.data());
  LoadEntry(corpus, 2);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{"", "new", ""}));
}

TEST(ClearEntryLinesTest, EmptiesAllLines) {
  const FixtureCorpus fixture = OneVolume({"A\r\nB\r\nC\r\n"});
  CorpusState corpus = fixture.State();
  LoadEntry(corpus, 1);
  ClearEntryLines(corpus);
  // A cleared state counts one empty line, not zero, which is also what an undecodable entry
  // yields in OffsetPastVolumeEndDecodesNothing.
  EXPECT_EQ(corpus.LineCount, 1);
  for (int l = 0; l <= kMaxEntryLines; ++l) EXPECT_TRUE(corpus.EntryLines[l].empty());
}

// A broken collection: decoding stays inside EntryLines and inside the Volume.
class BrokenCorpusTest : public ::testing::Test {
 protected:
  // The state that follows EntryLines must come through a decode unchanged.
  static void ExpectTablesIntact(const CorpusState& before, const CorpusState& after) {
    EXPECT_EQ(before.VolumeBounds, after.VolumeBounds);
    EXPECT_EQ(before.TotalEntries, after.TotalEntries);
    EXPECT_EQ(before.SectionTable, after.SectionTable);
    EXPECT_EQ(before.data, after.data);
  }
};

TEST_F(BrokenCorpusTest, OverlongLineIsCutAt80) {
  const std::string stored = "\r\n" + std::string(200, 'x') + "\r\nafter\r\n";
  const FixtureCorpus fixture = OneVolume({"First\r\n", stored});
  CorpusState corpus = fixture.State();
  const CorpusState before = corpus;
  LoadEntry(corpus, 2);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{"", std::string(80, 'x'), "after", ""}));
  ExpectTablesIntact(before, corpus);
}

TEST_F(BrokenCorpusTest, OverlongLineOfDictionaryCodesIsCutAt80) {
  // Thirty codes of five characters would expand to 150; the limit applies to the expanded text,
  // not to the stored bytes.
  const std::string stored = "\r\n" + std::string(30, static_cast<char>(254)) + "\r\n";
  const FixtureCorpus fixture = OneVolume({"First\r\n", stored}, TestDictionary());
  CorpusState corpus = fixture.State();
  LoadEntry(corpus, 2);
  ASSERT_EQ(corpus.LineCount, 3);
  EXPECT_EQ(corpus.EntryLines[2].size(), 80u);
}

TEST_F(BrokenCorpusTest, MoreThan25LinesStopAtLine25) {
  std::string stored;
  for (int i = 1; i <= 40; ++i) stored += "L" + std::to_string(i) + "\r\n";
  const FixtureCorpus fixture = OneVolume({stored});
  CorpusState corpus = fixture.State();
  const CorpusState before = corpus;
  LoadEntry(corpus, 1);
  EXPECT_EQ(corpus.LineCount, kMaxEntryLines);
  EXPECT_EQ(corpus.EntryLines[1].str(), "L1");
  EXPECT_EQ(corpus.EntryLines[25].str(), "L25");
  ExpectTablesIntact(before, corpus);
}

TEST_F(BrokenCorpusTest, MissingTerminatorStopsAtVolumeEnd) {
  FixtureCorpus fixture = OneVolume({"First\r\n", "\r\nLast line\r\n"});
  // Drop the closing '}' and let bytes follow that belong to no Volume.
  std::vector<std::uint8_t>& text = fixture.volume_bytes[0];
  text.pop_back();
  // Measured after the terminator is removed and before the foreign bytes are added, so it marks
  // the true end of the Volume.
  const std::size_t volume_size = text.size();
  // The '}' at the end would stop a decoder that ran on, and the foreign text would then appear as
  // extra lines.
  const std::string beyond = "BEYOND\r\nMORE}";
  text.insert(text.end(), beyond.begin(), beyond.end());
  // Growing the vector may move its bytes, so the fixture must be refreshed before data() is
  // taken.
  fixture.Refresh();
  CorpusData data = fixture.data();
  data.volumes[0] = data.volumes[0].first(volume_size);
  CorpusState corpus;
  AttachCorpus(corpus, data);
  LoadEntry(corpus, 2);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{"", "Last line", ""}));
}

TEST_F(BrokenCorpusTest, OffsetPastVolumeEndDecodesNothing) {
  FixtureCorpus fixture = OneVolume({"First\r\n", "\r\nSecond\r\n"});
  // Offsets take two bytes each, so entry 2's is at 2 and 3. Setting both to 0xFF gives 65535 in
  // either byte order, far past this short Volume.
  fixture.index_bytes[0][kEntryOffsetsOffset + 2] = 0xFF;
  fixture.index_bytes[0][kEntryOffsetsOffset + 3] = 0xFF;
  fixture.Refresh();
  CorpusState corpus = fixture.State();
  LoadEntry(corpus, 2);
  EXPECT_EQ(Lines(corpus), (std::vector<std::string>{""}));
}

// The search's decode of a broken collection keeps every limit LoadEntry keeps.
TEST_F(BrokenCorpusTest, UpperCaseDecodeKeepsTheSameLimits) {
  std::string many_lines;
  for (int i = 1; i <= 40; ++i) many_lines += "l" + std::to_string(i) + "\r\n";
  // Expanded, these go past the limits in different ways: 200 plain characters, 30 * 4 = 120 from
  // the dictionary, a tab with room for only 2 blanks followed by more codes, and more than 25
  // lines.
  const std::string storeds[] = {
      "\r\n" + std::string(200, 'x') + "\r\nafter\r\n",
      "\r\n" + std::string(30, static_cast<char>(127)) + "\r\n",
      "\r\n" + std::string(78, 'y') + "\t" + std::string(3, static_cast<char>(254)) + "\r\n",
      many_lines,
  };
  for (const std::string& stored : storeds) {
    const FixtureCorpus fixture = OneVolume({"First\r\n", stored}, TestDictionary());
    CorpusState corpus = fixture.State();
    const CorpusState before = corpus;
    ExpectUpperCaseDecodeMatches(corpus, 2);
    // The helper has run both decoders on this state by now, so the check covers them both.
    ExpectTablesIntact(before, corpus);
  }

  FixtureCorpus fixture = OneVolume({"First\r\n", "\r\nlast line\r\n"});
  std::vector<std::uint8_t>& text = fixture.volume_bytes[0];
  text.pop_back();  // the terminator: the Volume ends inside entry 2
  fixture.index_bytes[0][kEntryOffsetsOffset + 4] = 0xFF;  // entry 3 starts past the end
  fixture.index_bytes[0][kEntryOffsetsOffset + 5] = 0xFF;
  fixture.Refresh();
  CorpusState corpus = fixture.State();
  ExpectUpperCaseDecodeMatches(corpus, 2);
}

}  // namespace
}  // namespace quillory
