// The corpus builder: reads the book (one file per section in texts/), checks each file's
// texts against its section and the page's limits, chooses the Dictionary, encodes the seven
// Volumes with their VolumeIndex blocks, checks every entry by decoding it with the
// program's own LoadEntry, and writes the C++ source of the compiled-in collection, the same
// blocks as files for inspection and where each entry stands in the book (sources.tsv);
// each output is rewritten only when its content changes. It reads nothing but TEXTS_DIR.
//
// Usage: quillory_corpus_builder TEXTS_DIR OUTPUT_CPP OUTPUT_DIR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/book.h"
#include "tools/builder/dictionary.h"
#include "tools/builder/text_lines.h"
#include "tools/builder/volumes.h"

using namespace quillory;
using namespace quillory::builder;

namespace {

double Percent(std::size_t part, std::size_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// The book's texts by section [0..9], as they are written.
using Book = std::array<std::vector<BookText>, kSectionCount>;

Book ReadBook(const std::filesystem::path& texts_dir) {
  Book book;
  for (const SectionShape& section : kSections) {
    const std::filesystem::path path = texts_dir / section.file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Fail("cannot read " + path.string() + ", the texts of section " +
           std::to_string(section.number));
    }
    BookFileRead read = ReadBookFile(in, "texts/" + std::string(section.file),
                                     static_cast<std::size_t>(section.entries));
    if (!read.error.empty()) Fail(read.error);
    book[section.number - 1] = std::move(read.texts);
  }
  return book;
}

void PrintReport(const Collection& collection, const std::array<int, kSectionCount + 1>& table) {
  std::size_t plain_total = 0;
  std::size_t encoded_total = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    const Volume& volume = collection.volumes[v];
    plain_total += volume.plain;
    encoded_total += volume.text.size();
    std::printf(
        "corpus builder: Volume %d: %4d entries, plain %6zu bytes, encoded %6zu bytes (%.1f%%)\n",
        v + 1, kVolumeEntries[v], volume.plain, volume.text.size(),
        Percent(volume.text.size(), volume.plain));
  }
  for (const SectionShape& s : kSections) {
    std::printf("corpus builder: section %2d starts at %4d: %4d entries from texts/%s (\"%s\")\n",
                s.number, table[s.number], s.entries, std::string(s.file).c_str(),
                std::string(s.title).c_str());
  }
  std::printf("corpus builder: all Volumes: plain %zu bytes, encoded %zu bytes (%.2f%%)\n",
              plain_total, encoded_total, Percent(encoded_total, plain_total));
}

// Each entry's number, section and where it starts in the book ("04-love:12").
std::string SourcesTable(const Book& book) {
  std::string tsv = "# entry\tsection\tbook\n";
  int n = 0;
  for (const SectionShape& s : kSections) {
    for (const BookText& text : book[s.number - 1]) {
      tsv += std::to_string(++n) + '\t' + std::to_string(s.number) + '\t' + std::string(s.file) +
             ':' + std::to_string(text.line) + '\n';
    }
  }
  return tsv;
}

void CreateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) Fail("cannot create " + folder.string() + ": " + error.message());
}

int Build(const std::filesystem::path& texts_dir, const std::filesystem::path& output_cpp,
          const std::filesystem::path& output_dir) {
  const auto started = std::chrono::steady_clock::now();
  const std::clock_t cpu_started = std::clock();
  const Book book = ReadBook(texts_dir);

  // The entries in section order, flowing through the Volumes, as they are stored.
  std::vector<std::vector<std::string>> stored;
  std::array<int, kSectionCount + 1> section_table{};
  for (const SectionShape& s : kSections) {
    section_table[s.number] = static_cast<int>(stored.size()) + 1;
    for (const BookText& text : book[s.number - 1]) stored.push_back(StoredLines(text.lines));
  }
  std::vector<StoredEntry> entries;
  for (std::size_t e = 0; e < stored.size(); ++e) {
    entries.push_back(
        StoredEntry{&stored[e], std::find(section_table.begin() + 1, section_table.end(),
                                          static_cast<int>(e) + 1) != section_table.end()});
  }
  const std::vector<std::string> dictionary = ChooseDictionary(CoverableText(entries));
  const Collection collection = EncodeCollection(entries, kVolumeEntries, dictionary);
  Verify(collection, section_table);

  // Written only once everything holds, so a failed build leaves no half collection.
  CreateFolder(output_dir);
  CreateFolder(output_cpp.parent_path());
  auto bytes = [](const std::vector<std::uint8_t>& block) {
    return std::string(block.begin(), block.end());
  };
  for (int v = 0; v < kVolumeCount; ++v) {
    const std::string number = std::to_string(v + 1);
    WriteIfChanged(output_dir / ("volume" + number + ".bin"),
                   bytes(Padded(collection.volumes[v].text)));
    WriteIfChanged(output_dir / ("index" + number + ".bin"), bytes(collection.volumes[v].index));
  }
  WriteIfChanged(output_dir / "dictionary.bin", bytes(collection.dictionary));
  WriteIfChanged(output_dir / "sources.tsv", SourcesTable(book));
  const bool rewritten = WriteIfChanged(output_cpp, GeneratedSource(collection));

  PrintReport(collection, section_table);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double cpu = static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC;
  std::printf("corpus builder: every entry checked with LoadEntry; %s; %.2f s, %.2f s of CPU\n",
              rewritten ? "source written" : "source unchanged", seconds, cpu);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3) return Build(args[0], args[1], args[2]);
  Fail("usage: quillory_corpus_builder TEXTS_DIR OUTPUT_CPP OUTPUT_DIR");
}
