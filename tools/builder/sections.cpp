#include "tools/builder/sections.h"

#include <algorithm>
#include <cmath>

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
};

const std::array<SectionRule, 6> kSectionRules = {{
    {1, Kind::kAssorted, kLove, kMaxTextLines},
    {2, Kind::kThemed, kMenWomen, kMaxTextLines},
    {4, Kind::kThemed, kLove, kMaxTextLines},
    {6, Kind::kThemed, kMarriage, kMaxTextLines},
    {8, Kind::kAssorted, kLove, 2},
    {10, Kind::kDictionary, kLove, kMaxTextLines},
}};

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

}  // namespace

bool DictionaryOrder(const Candidate& a, const Candidate& b) {
  const std::string ka = LettersAndDigits(a.head_word);
  const std::string kb = LettersAndDigits(b.head_word);
  if (ka != kb) return ka < kb;
  if (a.head_word != b.head_word) return a.head_word < b.head_word;
  return a.file != b.file ? a.file < b.file : a.position < b.position;
}

std::vector<const Candidate*> Proposals(std::vector<Candidate>& candidates,
                                        const Decisions& decisions, int section) {
  const auto rule = std::find_if(kSectionRules.begin(), kSectionRules.end(),
                                 [section](const SectionRule& r) { return r.section == section; });
  if (rule == kSectionRules.end()) return {};
  std::vector<Candidate*> kept;
  std::vector<Candidate*> undecided;
  for (Candidate& c : candidates) {
    if (c.taken) continue;
    const auto it = decisions.find(DecisionKey(c.key));
    if (it == decisions.end()) {
      if (FitsRule(c, *rule)) undecided.push_back(&c);
    } else if (it->second.keep && it->second.section == section &&
               (rule->kind != Kind::kDictionary || FitsTheDictionary(c))) {
      kept.push_back(&c);
    }
  }
  std::vector<const Candidate*> ranked;
  for (std::vector<Candidate*>* pool : {&kept, &undecided}) {
    for (Candidate* c : Ranked(std::move(*pool), *rule)) {
      if (rule->kind == Kind::kDictionary) c->lines[0] = WithPartOfSpeech(c->lines);
      ranked.push_back(c);
    }
  }
  return ranked;
}

}  // namespace quillory::builder
