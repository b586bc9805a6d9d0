// quillory_typeset [--check] [--sources DIR] FILE...: sets the texts of the book's cookie
// files in place and notes what it changed in provenance.tsv beside them; with --check it
// changes nothing and lists what it would change, ending with status 1 if anything.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/typeset/typeset.h"

namespace {

using quillory::typeset::Changes;
using quillory::typeset::Lines;

// Opens in binary mode so the bytes arrive as stored, with no newline translation. A file that
// cannot be opened gives nothing, while an empty file gives an empty string, so callers can tell
// the two apart.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Replaces the whole file. The stream is closed before its state is tested because buffered bytes
// may reach the disk only then, and a failure at that point must still turn the result false.
bool WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  return static_cast<bool>(out);
}

// Keeps empty parts, so n separators always give n + 1 parts: "a\t\tb" split at the TAB gives "a",
// "" and "b". Empty input gives one empty part, so the result is never empty and its first element
// can be read without a check.
std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t next; (next = s.find(by, at)) != std::string::npos; at = next + 1) {
    parts.push_back(s.substr(at, next - at));
  }
  parts.push_back(s.substr(at));
  return parts;
}

// The words that stand both in the printed report and in the change column of provenance.tsv.
// Renaming one would make Provenance::Note add the new word beside the old one in rows already
// written.
std::vector<std::string> Words(const Changes& c) {
  std::vector<std::string> words;
  if (c.refilled) words.emplace_back("refilled");
  if (c.label) words.emplace_back("label");
  if (c.attribution) words.emplace_back("attribution");
  if (c.list) words.emplace_back("list");
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ",") + w;
  return out;
}

// The book's provenance.tsv: per text drawn from the fortune files its section, position,
// source (FILE:LINE) and what the editor changed.
struct Provenance {
  std::string path;
  std::vector<std::string> lines;
  // The values are indexes into `lines`. They stay valid because Note replaces a line in place and
  // nothing inserts or removes lines after Read.
  std::map<std::pair<int, int>, std::size_t> rows;  // (section, position) -> line
  // Set by Note only when a row really became different, so SetFile can leave the file on disk
  // alone otherwise.
  bool changed = false;

  static std::optional<Provenance> Read(const std::string& path) {
    const std::optional<std::string> content = ReadFile(path);
    if (!content) return std::nullopt;
    Provenance p{path, Split(*content, '\n'), {}, false};
    // A file that ends in a newline splits into a last empty part. It is dropped because Write
    // ends every line with a newline and would otherwise add an empty line at each run.
    if (!p.lines.empty() && p.lines.back().empty()) p.lines.pop_back();
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
      const std::vector<std::string> f = Split(p.lines[i], '\t');
      // Comments and rows with fewer than three columns get no entry in `rows` but stay in
      // `lines`, so Write gives them back unchanged. The check also guarantees that Source can
      // read column 2 of any row it finds. If two rows share a section and position, the later one
      // wins.
      if (p.lines[i].starts_with("#") || f.size() < 3) continue;
      p.rows[{std::atoi(f[0].c_str()), std::atoi(f[1].c_str())}] = i;
    }
    return p;
  }

  // The source FILE:LINE of a text, if it has one.
  std::optional<std::string> Source(int section, int position) const {
    const auto row = rows.find({section, position});
    if (row == rows.end()) return std::nullopt;
    return Split(lines[row->second], '\t')[2];
  }

  // Adds `words` to the text's change column, each once.
  void Note(int section, int position, const std::vector<std::string>& words) {
    const auto row = rows.find({section, position});
    if (row == rows.end()) return;
    std::vector<std::string> f = Split(lines[row->second], '\t');
    // A row with only three columns has no change column yet; the resize gives it an empty one so
    // that f[3] can be read.
    f.resize(4);
    std::vector<std::string> have = f[3].empty() ? std::vector<std::string>{} : Split(f[3], ',');
    for (const std::string& w : words) {
      // Words already in the column keep their place and new ones go to the end: "label" noted
      // with "refilled" and "label" becomes "label,refilled". Noting the same words again leaves
      // the row as it was.
      if (std::find(have.begin(), have.end(), w) == have.end()) have.push_back(w);
    }
    const std::string line = f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + Joined(have);
    if (line != lines[row->second]) {
      lines[row->second] = line;
      changed = true;
    }
  }

  bool Write() const {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return WriteFile(path, out);
  }
};

// The cookie that starts at line `line` of the fortune file `file` in `dir`.
std::optional<Lines> SourceCookie(const std::string& dir, const std::string& where) {
  // Searches from the right, so a file name may itself hold a colon.
  const std::size_t colon = where.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::optional<std::string> content = ReadFile(dir + "/" + where.substr(0, colon));
  if (!content) return std::nullopt;
  const std::vector<std::string> all = Split(*content, '\n');
  Lines cookie;
  // Line numbers count from 1, hence the i - 1 below. For "wisdom:12" reading starts at all[11]
  // and runs to the next "%" line or the end of the file. A number that does not parse becomes 0
  // and, like one past the end, gives an empty cookie rather than nothing.
  for (std::size_t i = static_cast<std::size_t>(std::atoi(where.c_str() + colon + 1));
       i >= 1 && i <= all.size(); ++i) {
    if (all[i - 1] == "%") break;
    cookie.push_back(all[i - 1]);
  }
  return quillory::typeset::ExpandTabs(cookie);
}

struct Options {
  bool check = false;
  std::string sources;  // the fortune files' folder, for texts the old builder broke again
};

// Sets one file; the number of texts it changes (or would change), or -1 when it cannot be
// read or written.
int SetFile(const std::string& path, const Options& options) {
  const std::optional<std::string> original = ReadFile(path);
  if (!original) {
    std::cerr << "quillory_typeset: cannot read " << path << "\n";
    return -1;
  }
  // Width counts one column per character, so a TAB would make every measurement wrong. The file
  // is refused before anything is changed.
  if (original->find('\t') != std::string::npos) {
    std::cerr << "quillory_typeset: " << path << " holds a TAB; the book is set with spaces\n";
    return -1;
  }
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Takes the digits that open the name: "09-own-gems" is section 9. A name without leading digits
  // gives 0. Together with the text's position this is the key into provenance.tsv.
  const int section = std::atoi(name.c_str());
  std::optional<Provenance> provenance = Provenance::Read(dir + "/provenance.tsv");
  std::vector<Lines> texts = quillory::typeset::ReadCookies(*original);
  const quillory::typeset::Mode mode = quillory::typeset::ModeForFile(path);
  int changed = 0;
  // The line of the original file where the current text starts, used only for the report.
  std::size_t line = 1;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const int position = static_cast<int>(t + 1);
    std::optional<Lines> source;
    if (!options.sources.empty() && provenance) {
      if (const std::optional<std::string> where = provenance->Source(section, position)) {
        source = SourceCookie(options.sources, *where);
        // A source that cannot be read is reported but does not stop the run; the text is then set
        // without one.
        if (!source) std::cerr << "quillory_typeset: cannot read the source " << *where << "\n";
      }
    }
    Changes c;
    Lines set = quillory::typeset::SetText(texts[t], mode, &c, source ? &*source : nullptr);
    // Taken before the text is replaced, because the set text may have another number of lines
    // while the report must point into the file as it was read.
    const std::size_t size = texts[t].size();
    if (set != texts[t]) {
      ++changed;
      std::cout << path << ":" << line << ": text " << position << ": " << Joined(Words(c)) << "\n";
      texts[t] = std::move(set);
      // This happens with --check too, but only in memory; the write below is what --check holds
      // back.
      if (provenance) provenance->Note(section, position, Words(c));
    }
    line += size + 1;
  }
  if (!options.check && changed > 0) {
    if (!WriteFile(path, quillory::typeset::WriteCookies(texts))) {
      std::cerr << "quillory_typeset: cannot write " << path << "\n";
      return -1;
    }
    if (provenance && provenance->changed && !provenance->Write()) {
      std::cerr << "quillory_typeset: cannot write " << provenance->path << "\n";
      return -1;
    }
  }
  return changed;
}

constexpr const char* kUsage = "usage: quillory_typeset [--check] [--sources DIR] FILE...\n";

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") {
      options.check = true;
    } else if (arg == "--sources" && i + 1 < argc) {
      options.sources = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage
                << "Sets the texts of the book's cookie files in place, printing FILE:LINE and\n"
                   "what changed for each text it sets, and adds those words to the text's\n"
                   "line in provenance.tsv beside the file. With --check it changes nothing\n"
                   "and ends with status 1 when a text is not set. With --sources, the folder\n"
                   "of the fortune files named in provenance.tsv, a text whose source has a\n"
                   "line wider than the measure has every paragraph that is not the source's\n"
                   "own lines filled.\n";
      return 0;
    } else if (arg.starts_with("-")) {
      std::cerr << kUsage;
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  int status = 0;
  for (const std::string& f : files) {
    const int changed = SetFile(f, options);
    if (changed < 0) status = 2;
    // Status 2 outranks 1: a file that would change cannot hide an earlier failure, and a later
    // failure replaces a 1. The remaining files are still handled after a failure.
    if (changed > 0 && options.check && status == 0) status = 1;
  }
  return status;
}
