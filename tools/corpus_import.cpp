// The import tool, run by hand: proposes candidates for a section of the book from the
// fortune cookie files, the texts the book does not hold yet (nor one that says much the
// same), in the order that section's rules rank them, for an editor who replaces a text or
// adds one. It applies the rules that chose today's book (the page's limits, the editorial
// rule, what a book of quotations does not print, near-duplicates) and the readers'
// decisions in texts/decisions.tsv.
//
// Usage: quillory_corpus_import FORTUNE_DIR TEXTS_DIR SECTION [COUNT]
// prints, for SECTION (1, 2, 4, 6, 8 or 10), the best COUNT (default 20) candidates, one a
// line: rank, source as FILE:LINE (the line where its cookie starts), decision key and the
// text as the book would hold it, its lines joined with a literal "\n".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/book.h"
#include "tools/builder/cookie_reader.h"
#include "tools/builder/decisions.h"
#include "tools/builder/sections.h"
#include "tools/builder/selection.h"
#include "tools/builder/similarity.h"
#include "tools/builder/text_lines.h"

using namespace quillory;
using namespace quillory::builder;

namespace {

std::vector<Candidate> ReadFortunes(const std::filesystem::path& fortune_dir) {
  if (!std::filesystem::is_directory(fortune_dir)) {
    Fail("no fortune folder " + fortune_dir.string() +
         " (install the Debian packages fortunes and fortunes-min)");
  }
  std::vector<Candidate> candidates;
  ReadStats stats;
  for (const std::string& name : ListCookieFiles(fortune_dir)) {
    std::ifstream in(fortune_dir / name, std::ios::binary);
    if (!in) Fail("cannot read " + (fortune_dir / name).string());
    for (RawText& raw : ReadCookies(in, name)) {
      Candidate c;
      if (MakeCandidate(raw, c, stats)) candidates.push_back(std::move(c));
    }
  }
  candidates = DropNearDuplicates(std::move(candidates), stats);
  std::fprintf(stderr, "corpus import: %d fortune texts read, %zu candidates\n", stats.texts,
               candidates.size());
  return candidates;
}

// Marks taken the candidates the book holds: the same words, or half their word 3-grams.
int MarkThoseInTheBook(const std::filesystem::path& texts_dir, std::vector<Candidate>& candidates) {
  std::unordered_set<std::string> keys;
  TrigramIndex index;
  std::size_t id = 0;
  for (const SectionShape& s : kSections) {
    std::ifstream in(texts_dir / s.file, std::ios::binary);
    if (!in) Fail("cannot read " + (texts_dir / s.file).string());
    const BookFileRead read =
        ReadBookFile(in, "texts/" + std::string(s.file), static_cast<std::size_t>(s.entries));
    if (!read.error.empty()) Fail(read.error);
    for (const BookText& text : read.texts) {
      const std::vector<std::string> words = NearDuplicateWords(text.lines);
      keys.insert(NearDuplicateKey(text.lines));
      index.Add(id++, WordTrigrams(words));
    }
  }
  int taken = 0;
  for (Candidate& c : candidates) {
    c.taken = keys.count(c.key) > 0 || !index.Similar(c.trigrams, kSameQuotation).empty();
    taken += c.taken;
  }
  return taken;
}

std::string OneField(const std::vector<std::string>& lines) {
  std::string field;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) field += "\\n";
    for (char ch : lines[i]) field += ch == '\t' ? std::string(8, ' ') : std::string(1, ch);
  }
  return field;
}

int Import(const std::filesystem::path& fortune_dir, const std::filesystem::path& texts_dir,
           int section, int count) {
  if (section < 1 || section > kSectionCount || kSections[section - 1].own) {
    Fail("section " + std::to_string(section) +
         " is not drawn from the fortune files: give 1, 2, 4, 6, 8 or 10");
  }
  std::vector<Candidate> candidates = ReadFortunes(fortune_dir);
  const int in_book = MarkThoseInTheBook(texts_dir, candidates);
  std::ifstream in(texts_dir / "decisions.tsv", std::ios::binary);
  if (!in) Fail("cannot read " + (texts_dir / "decisions.tsv").string());
  DecisionsRead decisions = ReadDecisions(in, "texts/decisions.tsv");
  if (!decisions.error.empty()) Fail(decisions.error);
  const std::vector<const Candidate*> ranked = Proposals(candidates, decisions.decisions, section);
  std::fprintf(stderr,
               "corpus import: %d of them in the book already; %zu for section %d (\"%s\")\n",
               in_book, ranked.size(), section, std::string(kSections[section - 1].title).c_str());
  for (std::size_t i = 0; i < ranked.size() && i < static_cast<std::size_t>(count); ++i) {
    const Candidate& c = *ranked[i];
    std::printf("%zu\t%s:%d\t%s\t%s\n", i + 1, c.file.c_str(), c.line, DecisionKey(c.key).c_str(),
                OneField(c.lines).c_str());
  }
  return 0;
}

// A positive decimal number, or 0.
int Number(const std::string& text) {
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return std::stoi(text);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || args.size() == 4) && Number(args[2]) > 0 &&
      (args.size() == 3 || Number(args[3]) > 0)) {
    return Import(args[0], args[1], Number(args[2]), args.size() == 4 ? Number(args[3]) : 20);
  }
  Fail("usage: quillory_corpus_import FORTUNE_DIR TEXTS_DIR SECTION [COUNT]");
}
