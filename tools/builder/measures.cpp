/*
 * Measures how much a set of texts repeats itself: how many fall back on certain turns of phrase,
 * which openings recur, and which pairs share telling words. The phrase and opening counts join a
 * text's lines with Prose, then cut them with Sentences and SentenceWords, whose words keep their
 * apostrophes. The pairs instead start from NearDuplicateWords, reduced by ContentWords to a
 * sorted list without repeats, and weigh each word by how few texts hold it. The three measures do
 * not depend on one another and can run in any order; they share only the constant list of common
 * words.
 */
#include "tools/builder/measures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "tools/builder/selection.h"
#include "tools/builder/text_lines.h"

namespace quillory::builder {
namespace {

// Common words of English, as NearDuplicateWords spells them (no apostrophes), that say
// nothing of a text's point.
const std::set<std::string_view>& CommonWords() {
  // Built once, on the first call. The views point at string literals, so they stay valid for the
  // whole run.
  static const std::set<std::string_view> words = {
      "a",          "about",     "above",   "after",   "again",  "against",  "all",     "also",
      "always",     "am",        "an",      "and",     "any",    "are",      "as",      "at",
      "be",         "because",   "been",    "before",  "being",  "below",    "between", "both",
      "but",        "by",        "can",     "cant",    "could",  "did",      "didnt",   "do",
      "does",       "doesnt",    "doing",   "dont",    "down",   "during",   "each",    "ever",
      "few",        "for",       "from",    "further", "get",    "got",      "had",     "has",
      "have",       "having",    "he",      "her",     "here",   "hers",     "herself", "him",
      "himself",    "his",       "how",     "i",       "if",     "im",       "in",      "into",
      "is",         "isnt",      "it",      "its",     "itself", "ive",      "just",    "let",
      "like",       "made",      "make",    "many",    "may",    "me",       "might",   "more",
      "most",       "much",      "must",    "my",      "myself", "never",    "no",      "nor",
      "not",        "now",       "of",      "off",     "on",     "once",     "one",     "ones",
      "only",       "or",        "other",   "our",     "ours",   "out",      "over",    "own",
      "said",       "same",      "say",     "says",    "shall",  "she",      "should",  "so",
      "some",       "such",      "than",    "that",    "thats",  "the",      "their",   "theirs",
      "them",       "then",      "there",   "theres",  "these",  "they",     "thing",   "things",
      "this",       "those",     "through", "to",      "too",    "under",    "until",   "up",
      "us",         "very",      "was",     "we",      "were",   "what",     "when",    "where",
      "which",      "while",     "who",     "whom",    "why",    "will",     "with",    "wont",
      "would",      "you",       "youre",   "your",    "yours",  "yourself", "youve",   "ourselves",
      "themselves", "yourselves"};
  return words;
}

// "stories" "story", "cats" "cat"; "glass" and "is" stay.
std::string Singular(std::string w) {
  // The "ies" rule comes first, or "stories" would lose only its "s" and no longer match "story".
  // Its length limit leaves "ties" to the next rule, which gives "tie". The result serves for
  // comparing and need not be a real word: "series" becomes "sery".
  if (w.size() > 4 && w.ends_with("ies")) return w.substr(0, w.size() - 3) + "y";
  if (w.size() > 3 && w.back() == 's' && !w.ends_with("ss")) w.pop_back();
  return w;
}

bool IsContentWord(const std::string& w) {
  // The list spells its words in lower case without apostrophes, so a caller must pass them that
  // way: "don't" would get through where "dont" is stopped.
  return w.size() >= 3 && !CommonWords().count(w) &&
         !std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The text's lines but its attributions, as one line.
std::string Prose(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // Left in, an attribution at the end could become the last sentence, the one CountFormulas
    // searches for ", which is".
    if (IsAttribution(line)) continue;
    const std::size_t start = TextStart(line);
    if (start == line.size()) continue;
    if (!text.empty()) text += ' ';
    text += TrimRight(line.substr(start));
  }
  return text;
}

// The sentences of a one-line text: each ends at '.', '?' or '!' (and the quotes or brackets
// that close with it) before a blank or the end.
std::vector<std::string> Sentences(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a mark followed by a blank or the end closes a sentence. "3.5" stays whole and "Wait...
    // what" is cut after the third dot, but an abbreviation such as "Mr. " does end one.
    if (text[i] != '.' && text[i] != '?' && text[i] != '!') continue;
    std::size_t end = i + 1;
    while (end < text.size() &&
           std::string_view("\"')").find(text[end]) != std::string_view::npos) {
      ++end;
    }
    if (end == text.size() || text[end] == ' ') {
      out.push_back(text.substr(start, end - start));
      // The next sentence starts at its first character that is not a blank. With nothing but
      // blanks left, returning here keeps an empty sentence out of the result.
      start = text.find_first_not_of(' ', end);
      if (start == std::string::npos) return out;
      i = start;
    }
  }
  // Text after the last closing mark still counts as a sentence, so a text with no such mark gives
  // one.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// The lower-cased words of a sentence, apostrophes kept ("don't").
std::vector<std::string> SentenceWords(const std::string& sentence) {
  std::vector<std::string> words;
  std::string word;
  // The added blank flushes a word that runs to the end of the sentence. Digits and hyphens
  // separate words too, so "forty-two" gives "forty" and "two"; an apostrophe counts only once a
  // word has begun.
  for (char c : sentence + ' ') {
    if (std::isalpha(static_cast<unsigned char>(c)) || (c == '\'' && !word.empty())) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Two neighbouring sentences of 3 to 20 words that share a content word among their first
// five and do not open on the same two words: "A woman can pack for a fortnight in one small
// case. A man packs for a weekend ...".
bool HasTwoParts(const std::vector<std::string>& sentences) {
  auto openers = [](const std::vector<std::string>& words) {
    std::set<std::string> out;
    for (std::size_t i = 0; i < words.size() && i < 5; ++i) {
      std::string w = words[i];
      // Has to come before IsContentWord, whose list has "dont" and not "don't".
      std::erase(w, '\'');
      if (!IsContentWord(w)) continue;
      // At most one ending goes, and only if three letters remain: "packs" and "packed" both
      // become "pack", while "used" stays. In the example above, the openers are "woman", "pack"
      // and "man", "pack", so "pack" links the two sentences.
      for (std::string_view ending : {"es", "ed", "s"}) {
        if (w.size() >= ending.size() + 3 && w.ends_with(ending)) {
          w.resize(w.size() - ending.size());
          break;
        }
      }
      out.insert(w);
    }
    return out;
  };
  for (std::size_t s = 0; s + 1 < sentences.size(); ++s) {
    const std::vector<std::string> a = SentenceWords(sentences[s]);
    const std::vector<std::string> b = SentenceWords(sentences[s + 1]);
    // The lower limit also guarantees that the first two words read below exist.
    if (a.size() < 3 || a.size() > 20 || b.size() < 3 || b.size() > 20) continue;
    if (a[0] == b[0] && a[1] == b[1]) continue;
    const std::set<std::string> first = openers(a);
    const std::set<std::string> second = openers(b);
    if (std::any_of(first.begin(), first.end(),
                    [&](const std::string& w) { return second.count(w); })) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Each flag is raised at most once per text, so the counts are numbers of texts and not of
// occurrences.
FormulaCounts CountFormulas(const std::vector<Lines>& texts) {
  FormulaCounts counts;
  for (const Lines& lines : texts) {
    const std::vector<std::string> sentences = Sentences(Prose(lines));
    bool forty = false;
    bool mostly = false;
    bool after_before = false;
    for (const std::string& sentence : sentences) {
      const std::vector<std::string> words = SentenceWords(sentence);
      std::size_t after = words.size();  // where "after" last stood in the sentence
      for (std::size_t w = 0; w < words.size(); ++w) {
        forty = forty || words[w] == "forty" || words[w] == "fortieth";
        mostly = mostly || words[w] == "mostly";
        if (words[w] == "after") after = w;
        // "after I gave up and before ...": "and before" a few words after "after".
        after_before = after_before || (words[w] == "before" && w >= 1 && words[w - 1] == "and" &&
                                        after < w && w - after <= 9);
      }
    }
    counts.forty += forty;
    counts.which_is +=
        !sentences.empty() && sentences.back().find(", which is") != std::string::npos;
    counts.mostly += mostly;
    counts.after_before += after_before;
    counts.two_part += HasTwoParts(sentences);
  }
  return counts;
}

std::vector<std::pair<std::string, int>> FrequentOpenings(const std::vector<Lines>& texts,
                                                          std::size_t words, std::size_t top) {
  std::map<std::string, int> counts;
  for (const Lines& lines : texts) {
    // The words come from the whole prose, so an opening can run past the end of a short first
    // sentence. Texts with fewer than `words` words are left out.
    const std::vector<std::string> all = SentenceWords(Prose(lines));
    if (all.size() < words) continue;
    std::string opening;
    for (std::size_t i = 0; i < words; ++i) {
      if (i > 0) opening += ' ';
      opening += all[i];
    }
    ++counts[opening];
  }
  std::vector<std::pair<std::string, int>> out;
  for (const auto& [opening, count] : counts) {
    if (count >= 2) out.emplace_back(opening, count);
  }
  // The map hands the openings over in alphabetical order and the stable sort keeps that order
  // among equal counts, so the cut to `top` gives the same result on each run.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (out.size() > top) out.resize(top);
  return out;
}

// The set merges forms that Singular makes equal, so "cat" and "cats" in one text count once.
// SamePointPairs relies on this: each text then appears at most once among a word's holders.
std::vector<std::string> ContentWords(const Lines& lines) {
  std::set<std::string> out;
  for (const std::string& w : NearDuplicateWords(lines)) {
    if (IsContentWord(w)) out.insert(Singular(w));
  }
  return {out.begin(), out.end()};
}

std::vector<ContentPair> SamePointPairs(const std::vector<Lines>& texts, double threshold) {
  std::vector<std::vector<std::string>> words;
  std::unordered_map<std::string, std::vector<std::size_t>> holders;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    words.push_back(ContentWords(texts[t]));
    for (const std::string& w : words.back()) holders[w].push_back(t);
  }
  // The rarer the word, the more it weighs: one found in every text weighs log(1) = 0, one found
  // in a single text of 100 about 4.6. It is called only with words already in `holders`, so the
  // lookup adds no entry and the divisor is at least 1.
  auto weight = [&](const std::string& w) {
    return std::log(static_cast<double>(texts.size()) / static_cast<double>(holders[w].size()));
  };
  std::vector<double> total(texts.size(), 0);
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (const std::string& w : words[t]) total[t] += weight(w);
  }
  std::vector<ContentPair> pairs;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    // The later texts sharing words with this one: how many and what they weigh.
    std::map<std::size_t, std::pair<int, double>> shared;
    for (const std::string& w : words[t]) {
      const double wt = weight(w);
      for (std::size_t other : holders[w]) {
        // Looking only at later texts reports each pair once and never pairs a text with itself.
        if (other <= t) continue;
        ++shared[other].first;
        shared[other].second += wt;
      }
    }
    for (const auto& [other, share] : shared) {
      // Dividing by the lighter text's total lets a short text contained in a longer one score 1.
      // With totals of 10 and 6 and a shared weight of 3, the score is 3 / 6 = 0.5.
      const double smaller = std::min(total[t], total[other]);
      // One or two shared words are too little, however rare. A total of 0, where all of a text's
      // words occur in every text, would divide by zero.
      if (share.first < 3 || smaller <= 0) continue;
      const double score = share.second / smaller;
      if (score >= threshold) pairs.push_back({t, other, score, share.first});
    }
  }
  // Pairs with equal scores stay in the order of their text indexes.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const ContentPair& a, const ContentPair& b) { return a.score > b.score; });
  return pairs;
}

}  // namespace quillory::builder
