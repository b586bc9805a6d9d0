#include "tools/builder/sections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

enum class Kind { kThemed, kDictionary, kAssorted };

// How one section is filled from the fortune files.
struct SectionRule {
  int section;  // 1..10
  Kind kind;
  Theme theme;  // for kThemed
  int max_text_lines;
  std::size_t target_mean;  // the mean stored size, so that the Volumes stay in 65,536 bytes
};

// In kFortuneSectionOrder.
const std::array<SectionRule, kFortuneSectionOrder.size()> kSectionRules = {{
    {6, Kind::kThemed, kMarriage, kMaxTextLines, 150},
    {4, Kind::kThemed, kLove, kMaxTextLines, 120},
    {2, Kind::kThemed, kMenWomen, kMaxTextLines, 120},
    {10, Kind::kDictionary, kLove, kMaxTextLines, 150},
    {8, Kind::kAssorted, kLove, 2, 55},
    {1, Kind::kAssorted, kLove, kMaxTextLines, 118},
}};

// At most this many entries of one section open with the same words.
constexpr std::size_t kOpeningLetters = 20;
constexpr int kMaxSameOpening = 2;

std::size_t SectionSize(int section) {
  return static_cast<std::size_t>(kSectionSizes[section - 1]);
}

std::uint64_t SectionKey(const Candidate* c, int section) {
  return Mix(c->hash + static_cast<std::uint64_t>(section) * 0x9e3779b97f4a7c15ull);
}

// True when the candidate is a definition the dictionary can take: in its one style of head
// word, the commonest, "Word, n.:" with its part of speech, given to a bare term where its
// definition shows it (WithPartOfSpeech).
bool FitsTheDictionary(const Candidate& c) {
  return c.definition && DefinitionFormOf(WithPartOfSpeech(c.lines)) == kPartOfSpeech;
}

// True when the section's rule lets the candidate in.
bool FitsRule(const Candidate& c, const SectionRule& rule) {
  if (static_cast<int>(c.lines.size()) > rule.max_text_lines) return false;
  if (rule.kind == Kind::kThemed) return c.theme_score[rule.theme] > 0;
  if (rule.kind == Kind::kDictionary) return FitsTheDictionary(c);
  // The definitions are the dictionary's, wherever else they might fit.
  return !(c.definition && c.file == "definitions");
}

// The texts a decision names, or null, by candidate.
using DecidedTexts = std::vector<const Decision*>;

// The pool in the rule's order of preference. A themed section ranks first the candidates
// whose strongest theme it is, then by score in steps of two points, the shorter first
// within a step; the others take a shuffled order of their own for each section.
std::vector<Candidate*> Ranked(std::vector<Candidate*> pool, const SectionRule& rule) {
  if (rule.kind != Kind::kThemed) {
    std::sort(pool.begin(), pool.end(), [&rule](const Candidate* a, const Candidate* b) {
      const auto ka = SectionKey(a, rule.section);
      const auto kb = SectionKey(b, rule.section);
      return ka != kb ? ka < kb : a->position < b->position;
    });
    return pool;
  }
  const Theme theme = rule.theme;
  auto primary = [theme](const Candidate* c) {
    return std::all_of(c->theme_score.begin(), c->theme_score.end(),
                       [&](double s) { return s <= c->theme_score[theme]; });
  };
  std::sort(pool.begin(), pool.end(), [&](const Candidate* a, const Candidate* b) {
    if (primary(a) != primary(b)) return primary(a);
    const double ta = std::floor(a->theme_score[theme] / 2);
    const double tb = std::floor(b->theme_score[theme] / 2);
    if (ta != tb) return ta > tb;
    if (a->stored != b->stored) return a->stored < b->stored;
    return SectionKey(a, rule.section) < SectionKey(b, rule.section);
  });
  return pool;
}

// The first `count` of `ranked` no larger than `cap`, never more than kMaxSameOpening with
// the same opening words.
std::vector<Candidate*> TakeUnderCap(const std::vector<Candidate*>& ranked, std::size_t cap,
                                     std::size_t count) {
  std::vector<Candidate*> chosen;
  std::map<std::string, int> openings;
  for (Candidate* c : ranked) {
    if (chosen.size() == count) break;
    if (c->stored > cap) continue;
    if (++openings[c->key.substr(0, kOpeningLetters)] > kMaxSameOpening) continue;
    chosen.push_back(c);
  }
  return chosen;
}

// The largest size cap under which TakeUnderCap gives `count` candidates with a mean stored
// size within `target_mean` (the smallest cap that still gives `count` when none does);
// nothing when `ranked` cannot give `count` at all. Long texts give way to shorter ones only
// as far as the Volumes need.
std::optional<std::size_t> SizeCap(const std::vector<Candidate*>& ranked, std::size_t count,
                                   std::size_t target_mean) {
  std::vector<std::size_t> caps;
  for (const Candidate* c : ranked) caps.push_back(c->stored);
  std::sort(caps.begin(), caps.end());
  caps.erase(std::unique(caps.begin(), caps.end()), caps.end());
  std::optional<std::size_t> best;
  for (auto cap = caps.rbegin(); cap != caps.rend(); ++cap) {
    const std::vector<Candidate*> chosen = TakeUnderCap(ranked, *cap, count);
    if (chosen.size() < count) break;
    best = *cap;
    std::size_t total = 0;
    for (const Candidate* c : chosen) total += c->stored;
    if (total <= target_mean * count) break;
  }
  return best;
}

// The section's pool in rank order: the texts kept for it first, then those without a
// decision that fit its rule; none taken yet.
struct RankedPool {
  std::vector<Candidate*> ranked;
  std::size_t kept = 0;  // how many of `ranked`, from its start, were kept for the section
};

RankedPool PoolInRankOrder(std::vector<Candidate>& candidates, const DecidedTexts& decided,
                           const SectionRule& rule) {
  std::vector<Candidate*> kept;
  std::vector<Candidate*> undecided;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Candidate& c = candidates[i];
    if (c.taken) continue;
    if (const Decision* d = decided[i]) {
      if (d->keep && d->section == rule.section &&
          (rule.kind != Kind::kDictionary || FitsTheDictionary(c))) {
        kept.push_back(&c);
      }
    } else if (FitsRule(c, rule)) {
      undecided.push_back(&c);
    }
  }
  RankedPool pool{Ranked(std::move(kept), rule), 0};
  pool.kept = pool.ranked.size();
  const std::vector<Candidate*> rest = Ranked(std::move(undecided), rule);
  pool.ranked.insert(pool.ranked.end(), rest.begin(), rest.end());
  return pool;
}

// The first `count` + `margin` of `ranked` under the size cap that `count` of them allow, or
// fewer than `count` when they cannot give that many.
std::vector<Candidate*> TakeUnderSizeCap(const std::vector<Candidate*>& ranked, std::size_t count,
                                         std::size_t margin, std::size_t target_mean) {
  const std::optional<std::size_t> cap = SizeCap(ranked, count, target_mean);
  return cap ? TakeUnderCap(ranked, *cap, count + margin) : std::vector<Candidate*>{};
}

// What Choose gives: the section's picks in rank order and the margin behind them, as many
// as its pool gives, and that pool's figures.
struct Choice {
  std::vector<Candidate*> texts;
  SectionPool pool;
};

Choice Choose(std::vector<Candidate>& candidates, const DecidedTexts& decided,
              const SectionRule& rule, std::size_t margin) {
  const std::size_t count = SectionSize(rule.section);
  const RankedPool pool = PoolInRankOrder(candidates, decided, rule);
  const std::vector<Candidate*>& ranked = pool.ranked;
  // Texts a reader kept fill the section alone when they can, even if they are longer on
  // average than the rules would choose: a text read and kept beats one nobody has read.
  const std::vector<Candidate*> kept(ranked.begin(), ranked.begin() + pool.kept);
  Choice choice{TakeUnderSizeCap(kept, count, margin, rule.target_mean),
                {static_cast<int>(ranked.size()), static_cast<int>(ranked.size() - count)}};
  if (choice.texts.size() < count) {
    choice.texts = TakeUnderSizeCap(ranked, count, margin, rule.target_mean);
  }
  return choice;
}

// The texts of `choice`, which the build needs whole: it stops when the pool could not give
// the section's picks.
const std::vector<Candidate*>& Whole(const Choice& choice, const SectionRule& rule) {
  const std::size_t count = SectionSize(rule.section);
  if (choice.texts.size() < count) {
    Fail("section " + std::to_string(rule.section) + " (\"" +
         std::string(kSectionTitleTexts[rule.section - 1]) + "\") needs " + std::to_string(count) +
         " entries but the fortune files give only " + std::to_string(choice.texts.size()) +
         " of " + std::to_string(choice.pool.candidates) +
         " candidates that fit its rule or were kept for it");
  }
  return choice.texts;
}

// Whether FillFromFortunes must fill every section or, for a comparison only, takes what
// the rules give.
enum class Fill { kWhole, kAsFarAsTheyGo };

// The sections the fortune files fill, in kFortuneSectionOrder, and their pools' figures;
// the chosen texts are taken.
struct FortuneSections {
  std::array<std::vector<Candidate*>, kSectionCount + 1> sections;
  std::array<SectionPool, kSectionCount + 1> pools;
};

FortuneSections FillFromFortunes(std::vector<Candidate>& candidates, const DecidedTexts& decided,
                                 Fill fill) {
  FortuneSections filled;
  for (const SectionRule& rule : kSectionRules) {
    Choice choice = Choose(candidates, decided, rule, 0);
    filled.sections[rule.section] =
        fill == Fill::kWhole ? Whole(choice, rule) : std::move(choice.texts);
    filled.pools[rule.section] = choice.pool;
    for (Candidate* c : filled.sections[rule.section]) c->taken = true;
  }
  return filled;
}

// Counts what the decisions did, against the sections the rules alone would have filled.
void CountDecisions(const std::vector<Candidate>& candidates, const DecidedTexts& decided,
                    const Decisions& decisions, const std::vector<int>& by_rules_alone,
                    Selection& selection) {
  std::unordered_map<std::string, int> found;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!decided[i]) continue;
    const Decision& d = *decided[i];
    DecisionFigures& f = selection.decided[d.section];
    ++f.met;
    if (!d.keep) {
      ++f.dropped[d.reason];
      if (by_rules_alone[i] != 0) ++f.dropped_rules_took;
    }
    ++found[DecisionKey(candidates[i].key)];
  }
  for (const auto& [key, d] : decisions) {
    if (!found.count(key)) ++selection.decided[d.section].unmatched;
  }
  for (int s : kFortuneSectionOrder) {
    for (const Candidate* c : selection.sections[s]) {
      const std::size_t i = static_cast<std::size_t>(c - candidates.data());
      DecisionFigures& f = selection.decided[s];
      if (!decided[i]) {
        ++f.by_rules;
        continue;
      }
      ++f.kept;
      if (by_rules_alone[i] != s) ++f.kept_rules_passed;
    }
  }
}

}  // namespace

bool IsOwnSection(int section) {
  return std::any_of(kOwnSections.begin(), kOwnSections.end(),
                     [section](const OwnSection& own) { return own.section == section; });
}

bool DictionaryOrder(const Candidate& a, const Candidate& b) {
  const std::string ka = LettersAndDigits(a.head_word);
  const std::string kb = LettersAndDigits(b.head_word);
  if (ka != kb) return ka < kb;
  if (a.head_word != b.head_word) return a.head_word < b.head_word;
  return a.file != b.file ? a.file < b.file : a.position < b.position;
}

Selection Select(std::vector<Candidate>& candidates, const OwnTexts& own,
                 const Decisions& decisions) {
  Selection selection;
  DecidedTexts decided(candidates.size(), nullptr);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto it = decisions.find(DecisionKey(candidates[i].key));
    if (it != decisions.end()) decided[i] = &it->second;
  }
  // What the rules alone would choose, for the log, as far as they go: the decisions may
  // keep texts without which the rules could not fill a section. Then the choice itself.
  std::vector<int> by_rules_alone(candidates.size(), 0);
  if (!decisions.empty()) {
    const FortuneSections by_rules = FillFromFortunes(
        candidates, DecidedTexts(candidates.size(), nullptr), Fill::kAsFarAsTheyGo);
    for (int s : kFortuneSectionOrder) {
      for (const Candidate* c : by_rules.sections[s]) by_rules_alone[c - candidates.data()] = s;
    }
    for (Candidate& c : candidates) c.taken = false;
  }
  const FortuneSections filled = FillFromFortunes(candidates, decided, Fill::kWhole);
  selection.pools = filled.pools;
  for (int s : kFortuneSectionOrder) {
    std::vector<Candidate*> chosen = filled.sections[s];
    if (s == 10) {
      std::sort(chosen.begin(), chosen.end(),
                [](const Candidate* a, const Candidate* b) { return DictionaryOrder(*a, *b); });
      for (Candidate* c : chosen) c->lines[0] = WithPartOfSpeech(c->lines);
    }
    selection.sections[s].assign(chosen.begin(), chosen.end());
  }
  for (const OwnSection& section : kOwnSections) {
    const std::vector<Candidate>& texts = own[section.section];
    if (texts.size() != SectionSize(section.section)) {
      Fail("section " + std::to_string(section.section) + " needs " +
           std::to_string(SectionSize(section.section)) + " texts of its own but has " +
           std::to_string(texts.size()));
    }
    for (const Candidate& c : texts) selection.sections[section.section].push_back(&c);
    selection.pools[section.section] = {static_cast<int>(texts.size()), 0};
  }
  CountDecisions(candidates, decided, decisions, by_rules_alone, selection);
  return selection;
}

ReviewLists MakeReviewLists(std::vector<Candidate>& candidates) {
  ReviewLists lists;
  const DecidedTexts undecided(candidates.size(), nullptr);
  for (const SectionRule& rule : kSectionRules) {
    const std::size_t margin = (SectionSize(rule.section) * 2 + 4) / 5;
    const Choice choice = Choose(candidates, undecided, rule, margin);
    for (Candidate* c : Whole(choice, rule)) {
      c->taken = true;
      if (rule.kind == Kind::kDictionary) c->lines[0] = WithPartOfSpeech(c->lines);
      lists[rule.section].push_back(c);
    }
  }
  for (Candidate& c : candidates) c.taken = false;
  return lists;
}

}  // namespace quillory::builder
