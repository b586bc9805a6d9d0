#include "tools/builder/selection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

// Words that mark a law, a rule or a saying filed among the definitions rather than a
// definition of a term.
const std::set<std::string> kSayingWords = {
    "law",       "laws",        "rule",        "rules",       "axiom",      "axioms",   "principle",
    "corollary", "observation", "admonition",  "admonitions", "proverb",    "addendum", "maxim",
    "theorem",   "postulate",   "lemma",       "dictum",      "effect",     "qotd",     "paradox",
    "koan",      "question",    "commandment", "guidelines",  "truism",     "fallacy",  "syndrome",
    "credo",     "distinction", "collection",  "constant",    "department", "tip",      "trivia",
    "facts",     "handbook",    "theory",      "bumper",      "sticker",    "motto",    "re",
};
const std::set<std::string> kPartsOfSpeech = {"n",    "v",    "vt",   "vi",     "adj", "adv",
                                              "prep", "pron", "conj", "interj", "pl",  "pl.n",
                                              "n.pl", "abbr", "v.t",  "v.i"};

// A word test on lower-cased text: `stem` must start a word, and when `whole` also end one.
struct WordPattern {
  std::string_view stem;
  bool whole;
};

// Calls `found(at)` for every place `pattern` matches in `lower`.
template <typename Found>
void ForEachMatch(const std::string& lower, const WordPattern& p, Found found) {
  for (std::size_t at = lower.find(p.stem); at != std::string::npos;
       at = lower.find(p.stem, at + 1)) {
    if (at > 0 && IsLetter(lower[at - 1])) continue;
    const std::size_t end = at + p.stem.size();
    if (p.whole && end < lower.size() && IsLetter(lower[end])) continue;
    found(at);
  }
}

bool Mentions(const std::string& lower, const std::vector<WordPattern>& patterns) {
  bool any = false;
  for (const WordPattern& p : patterns) ForEachMatch(lower, p, [&any](std::size_t) { any = true; });
  return any;
}

// Only words that mean the theme wherever they stand: "wed" is also Wednesday, a widow or
// an anniversary may have nothing to do with a marriage; a "mate's" is a spouse's.
const std::vector<WordPattern> kMarriageWords = {
    {"marry", false},     {"marri", false},      {"marital", false},  {"wife", true},
    {"wives", true},      {"husband", true},     {"husbands", true},  {"wedding", false},
    {"wedded", true},     {"wedlock", false},    {"newlywed", false}, {"bride", false},
    {"groom", true},      {"divorc", false},     {"spouse", false},   {"matrimon", false},
    {"honeymoon", false}, {"bachelor", false},   {"monogam", false},  {"bigam", false},
    {"polygam", false},   {"alimony", false},    {"in-law", false},   {"fianc", false},
    {"nuptial", false},   {"adulter", false},    {"elope", false},    {"mate's", true},
    {"wed", true},        {"weds", true},        {"vows", true},      {"altar", true},
    {"bridal", false},    {"anniversar", false}, {"widow", false},    {"hubby", true},
    {"housewife", false}, {"housewives", true},  {"engaged", true},
};
const std::vector<WordPattern> kLoveWords = {
    {"love", true},     {"lover", true},     {"lovers", true},       {"loves", true},
    {"loved", true},    {"loving", true},    {"romanc", false},      {"romantic", false},
    {"kissed", true},   {"kissing", true},   {"sweetheart", false},  {"beloved", true},
    {"passion", false}, {"kiss", true},      {"kisses", true},       {"valentin", false},
    {"flirt", false},   {"infatuat", false}, {"adore", true},        {"adored", true},
    {"smitten", true},  {"heartbr", false},  {"broken heart", true},
};
const std::vector<WordPattern> kMenWomenWords = {
    {"woman", true},  {"women", true},      {"female", false},      {"sexes", true},
    {"girl", false},  {"feminin", false},   {"masculin", false},    {"lady", true},
    {"ladies", true}, {"boyfriend", false}, {"opposite sex", true}, {"dating", true},
};
// Uses of a theme word that say nothing about the theme.
const std::array<std::vector<std::string_view>, kThemeCount> kLooseIdioms = {{
    {"girl scout", "cover girl", "old woman who lived"},
    {"love to ",         "d love ",         "would love",    "love it",       "love the stuff",
     "loves company",    "for the love of", "love of money", "labor of love", "labour of love",
     "love/hate",        "loving linux",    "love linux",    "love unix",     "love perl",
     "love my computer", "nature lover",    "animal lover",  "dog lover",     "music lover",
     "lover of",         "kiss your",       "kiss the sky",  "kiss of death", "kiss principle",
     "passion for"},
    {"married to the job", "wedded to", "engaged in"},
}};
const std::array<const std::vector<WordPattern>*, kThemeCount> kThemeWords = {
    &kMenWomenWords, &kLoveWords, &kMarriageWords};

// Names so well known as quoted figures that a text naming them borrows their voice.
const std::vector<WordPattern> kQuotedFigures = {
    {"murphy", false},     {"einstein", true},       {"twain", true},    {"shakespeare", false},
    {"churchill", true},   {"oscar wilde", true},    {"lincoln", true},  {"mencken", true},
    {"bierce", true},      {"confucius", true},      {"socrates", true}, {"plato", true},
    {"aristotle", true},   {"napoleon", true},       {"groucho", true},  {"voltaire", true},
    {"nietzsche", true},   {"freud", true},          {"torvalds", true}, {"linus", true},
    {"woody allen", true}, {"dorothy parker", true}, {"mae west", true}, {"yogi berra", true},
    {"zsa zsa", true},     {"dangerfield", true},    {"youngman", true}, {"franklin", true},
    {"thoreau", true},     {"emerson", true},        {"benchley", true}, {"zappa", true},
    {"chesterton", true},  {"shaw", true},           {"dilbert", true},  {"calvin", true},
    {"nasrudin", true},    {"peanuts", true},
};
// Cookie files whose every text is some named speaker's or writer's: a character, a
// chat channel, an author's books.
const std::set<std::string> kOtherVoiceFiles = {"debian",     "humorists", "knghtbrd",
                                                "literature", "pratchett", "songs-poems",
                                                "startrek",   "zippy"};
// Headings and labels that name a saying's author or its source.
const std::vector<std::string_view> kNamedSayings = {
    "'s law",   "'s rule",      "'s principle",  "'s corollary", "'s theorem",  "'s observation",
    "'s axiom", "'s maxim",     "'s razor",      "'s dictum",    "'s constant", "'s paradox",
    "'s laws",  "'s first law", "'s second law", "'s third law", "qotd",        "'s lament",
};

// The editorial rule for a general audience. A reader of any age should be able to open
// any page: the collection leaves out sexual content, slurs and insults aimed at a group,
// and jokes about violence against women.
const std::vector<WordPattern> kExplicitWords = {
    {"penis", false},     {"sodom", false},     {"grope", false},  {"groping", true},
    {"orgasm", false},    {"masturbat", false}, {"dildo", false},  {"fuck", false},
    {"cunt", false},      {"whore", false},     {"slut", false},   {"rape", true},
    {"raped", true},      {"rapist", false},    {"tits", true},    {"boobs", false},
    {"breasts", true},    {"porn", false},      {"horny", true},   {"oversexed", true},
    {"over-sexed", true}, {"erection", false},  {"vagina", false}, {"genital", false},
    {"nigger", false},    {"faggot", false},    {"fag", true},     {"dyke", true},
    {"kike", true},       {"spic", true},       {"retard", true},  {"bitch", false},
    {"lesbian", false},   {"sodomy", true},     {"semen", true},   {"nympho", false},
};
// A violent verb with a woman as its object ("... kill a woman ...", "drowned her").
const std::vector<WordPattern> kViolentWords = {
    {"kill", false},   {"murder", false},  {"beat", true},   {"beats", true},  {"beating", true},
    {"hit", true},     {"strangl", false}, {"drown", false}, {"stab", false},  {"slap", false},
    {"tackle", false}, {"punch", false},   {"smack", false}, {"choke", false},
};
const std::vector<WordPattern> kWomanWords = {
    {"woman", true}, {"women", true}, {"wife", true},     {"wives", true},      {"girl", false},
    {"her", true},   {"bride", true}, {"mistress", true}, {"girlfriend", true},
};
// Texts the rules above do not catch, by TextHash of their NearDuplicateKey (in hex).
const std::set<std::uint64_t> kExcludedKeys = {
    0xebe1a8e29f0eedd9ull,  // a national stereotype about a women's sports team
    0x4e536754a01e6854ull,  // a bare insult ("garbage wrapped in skin")
};

std::string LowerLettersSpaces(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string EntryLower(const std::vector<std::string>& lines) {
  std::string lower;
  for (const std::string& l : lines) lower += LowerLettersSpaces(l) + '\n';
  return lower;
}

// True for a label that names who speaks: "Norm:", "Q:", "<Viiru>".
bool IsSpeakerLabel(const std::string& line) {
  const std::size_t text = LabelEnd(line);
  if (text == 0) return false;
  const std::size_t first = TextStart(line);
  if (line[first] == '<') return true;
  const std::string_view label = std::string_view(line).substr(first, text - first);
  if (!std::isupper(static_cast<unsigned char>(line[first])) || text >= line.size()) return false;
  // "Norm:  Hey", or the "Q." and "A." of a transcript.
  return label.find(':') != std::string_view::npos || (label.size() >= 2 && label[1] == '.');
}

// A short "Name:" or "QOTD:" that opens a line, up to its colon, or 0.
std::size_t HeadingPrefix(const std::string& line) {
  const std::size_t first = TextStart(line);
  const std::size_t colon = line.find(':', first);
  if (colon == std::string::npos || colon - first > 30) return 0;
  const std::string_view head = std::string_view(line).substr(first, colon - first);
  if (head.empty() || head.find_first_of(".?!\"") != std::string_view::npos) return 0;
  return colon + 1;
}

bool IsCode(const std::string& lower) {
  if (lower.find("()") != std::string::npos || lower.find("->") != std::string::npos ||
      lower.find("#include") != std::string::npos) {
    return true;
  }
  int statements = 0;
  for (std::size_t at = lower.find(";\n"); at != std::string::npos;
       at = lower.find(";\n", at + 1)) {
    ++statements;
  }
  return statements >= 2;
}

}  // namespace

DefinitionForm DefinitionFormOf(const std::string& first_line) {
  const std::string line = first_line.substr(TextStart(first_line));
  if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) return kNoDefinition;
  const std::size_t colon = line.find(':');
  const std::string head = line.substr(0, colon);
  std::vector<std::string> words;  // lower-cased, without the dots and commas around them
  {
    std::string word;
    for (char ch : head + ' ') {
      if (ch == ' ' || ch == ',' || ch == '(' || ch == ')') {
        while (!word.empty() && word.back() == '.') word.pop_back();
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
    }
  }
  // "Q:" and "A:" open the lines of a riddle, not a definition.
  if (words.empty() || (words.size() == 1 && words[0].size() == 1)) return kNoDefinition;
  for (const std::string& w : words) {
    if (kSayingWords.count(w)) return kNoDefinition;
    // "Murphy's", "Agnes'": a law named after someone.
    if (w.size() >= 2 && (w.ends_with("'s") || w.back() == '\'')) return kNoDefinition;
  }
  const bool has_comma = head.find(',') != std::string::npos;
  if (has_comma && words.size() >= 2 && kPartsOfSpeech.count(words.back())) return kPartOfSpeech;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if ((words[i] == "n" || words[i] == "adj" || words[i] == "v") &&
        head.find(", " + words[i] + ".") != std::string::npos) {
      return kPartOfSpeech;
    }
  }
  if (colon == std::string::npos) return kNoDefinition;
  if (words.size() <= 4 && !has_comma) return kTerm;
  return line.back() == ':' ? kDefinitionLike : kNoDefinition;
}

bool IsDefinition(const std::vector<std::string>& lines) {
  if (lines.empty() || lines[0].empty() || lines[0][0] == ' ' || lines[0][0] == '\t') return false;
  const DefinitionForm form = DefinitionFormOf(lines[0]);
  if (form < kTerm) return false;
  // A term without its part of speech is a head word only when it stands alone above its
  // indented definition ("Atlanta:"); "Consider the postage stamp: its ..." is a sentence.
  if (form == kTerm && (lines[0].back() != ':' || lines.size() < 2 || lines[1].empty() ||
                        (lines[1][0] != ' ' && lines[1][0] != '\t'))) {
    return false;
  }
  const std::size_t colon = lines[0].find(':');
  // "Hindsight is always 20:20." holds a time, not a term; "Dear Miss Manners:" opens a
  // letter.
  if (colon + 1 < lines[0].size() &&
      std::isdigit(static_cast<unsigned char>(lines[0][colon + 1]))) {
    return false;
  }
  if (HeadWord(lines[0]).starts_with("dear ")) return false;
  // "TIPS FOR PERFORMERS:" heads a list; "This login session: $13.99" states a price.
  const std::string head = lines[0].substr(TextStart(lines[0]), colon - TextStart(lines[0]));
  if (head.find(' ') != std::string::npos && std::none_of(head.begin(), head.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c));
      })) {
    return false;
  }
  const std::size_t after = lines[0].find_first_not_of(' ', colon + 1);
  if (after != std::string::npos &&
      (lines[0][after] == '$' || std::isdigit(static_cast<unsigned char>(lines[0][after])))) {
    return false;
  }
  bool body = colon != std::string::npos &&
              !LettersAndDigits(std::string_view(lines[0]).substr(colon + 1)).empty();
  const std::vector<bool> attributions = AttributionLines(lines);
  int labelled = 0;
  bool in_attribution = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    in_attribution = attributions[i] || (in_attribution && IsAttribution(lines[i]) == false &&
                                         TextStart(lines[i]) > TextStart(lines[i - 1]));
    if (in_attribution) continue;
    body = true;
    if (LabelEnd(lines[i]) > 0) ++labelled;
    // A dialogue ("Mike:  ...", "Bernie: ...") is no definition.
    if (IsSpeakerLabel(lines[i])) return false;
  }
  // A numbered run of items is a list ("Famous last words:"), and a run of attributed
  // items a collection ("The Great Movie Posters:"), not a definition.
  const int attributed =
      static_cast<int>(std::count(attributions.begin(), attributions.end(), true));
  return body && labelled < 2 && attributed < 2;
}

std::string HeadWord(const std::string& first_line) {
  const std::string line = first_line.substr(TextStart(first_line));
  const std::size_t end = std::min(line.find(','), line.find(':'));
  std::string head;
  for (char c : line.substr(0, end)) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-') {
      head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head;
}

std::string NearDuplicateKey(const std::vector<std::string>& lines) {
  std::string key;
  bool first_text = true;
  for (const Paragraph& p : SplitParagraphs(lines)) {
    if (p.attribution) continue;
    for (const std::string& line : p.lines) {
      std::string_view text = line;
      if (first_text) {
        first_text = false;
        if (IsHeading(line)) continue;
        text.remove_prefix(HeadingPrefix(line));
      } else if (IsSpeakerLabel(line)) {
        text.remove_prefix(LabelEnd(line));
      }
      if (!text.empty() && TextStart(text) < text.size() && text[TextStart(text)] == '<') {
        const std::string rest(text);
        if (IsSpeakerLabel(rest)) text.remove_prefix(LabelEnd(rest));
      }
      const std::size_t dash = TrailingAttribution(text);
      if (dash != std::string_view::npos) text = text.substr(0, dash);
      key += LettersAndDigits(text);
    }
  }
  // An entry that is nothing but its heading keeps the heading as its key.
  if (key.empty()) {
    for (const std::string& l : lines) key += LettersAndDigits(l);
  }
  return key;
}

bool IsSingleVoice(const std::vector<std::string>& lines) {
  const std::vector<bool> attributions = AttributionLines(lines);
  if (std::find(attributions.begin(), attributions.end(), true) != attributions.end()) {
    return false;
  }
  for (const std::string& line : lines) {
    if (IsSpeakerLabel(line) || TrailingAttribution(line) != std::string::npos) return false;
    if (line.find(" -- ") != std::string::npos && TrailingAttribution(line) != std::string::npos) {
      return false;
    }
  }
  // "-- Name" run into the middle of the text, after its sentence.
  for (const std::string& line : lines) {
    const std::size_t dash = line.find("-- ");
    if (dash != std::string::npos && dash + 3 < line.size() &&
        std::isupper(static_cast<unsigned char>(line[dash + 3])) && dash > 0 &&
        EndsSentence(TrimRight(line.substr(0, dash)))) {
      return false;
    }
  }
  // "Serocki's Stricture:" heads a saying named after someone; a note in brackets gives
  // the source or a translation of the words above it; "(By Name)" or "(Linus Torvalds)"
  // closing a text, or "- Name" after a sentence, name who wrote it.
  if (IsHeading(lines[0]) && lines[0].find("'s ") != std::string::npos) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = std::string_view(lines[i]).substr(TextStart(lines[i]));
    if (!text.empty() && text.front() == '[') return false;
    if (i > 0 && text.size() > 2 && text.substr(0, 2) == "- " &&
        std::isupper(static_cast<unsigned char>(text[2])) && EndsSentence(lines[i - 1])) {
      return false;
    }
  }
  // "... sound. - Peanuts", "... got out. -Arthur Baer": a single dash before a name.
  for (const std::string& line : lines) {
    for (std::size_t at = line.find(" -"); at != std::string::npos; at = line.find(" -", at + 1)) {
      std::size_t name = at + 2;
      while (name < line.size() && line[name] == ' ') ++name;
      if (at > 0 && EndsSentence(TrimRight(line.substr(0, at))) && name < line.size() &&
          std::isupper(static_cast<unsigned char>(line[name]))) {
        return false;
      }
    }
  }
  // A note in parentheses closing the text gives its source.
  const std::vector<Paragraph> paragraphs = SplitParagraphs(lines);
  if (!paragraphs.empty() && !paragraphs.back().lines.empty() && lines.back().back() == ')' &&
      paragraphs.back().lines[0][TextStart(paragraphs.back().lines[0])] == '(' &&
      LabelEnd(paragraphs.back().lines[0]) == 0) {
    return false;
  }
  const std::string_view last = std::string_view(lines.back()).substr(TextStart(lines.back()));
  if (last.size() > 2 && last.front() == '(' && last.back() == ')' &&
      std::isupper(static_cast<unsigned char>(last[1]))) {
    return false;
  }
  const std::string lower = EntryLower(lines);
  for (std::string_view s : kNamedSayings) {
    if (lower.find(s) != std::string::npos) return false;
  }
  // "Fifth Law of Applied Terror:", "the four constant Laws of Frisbee": a law with a name.
  if (lower.find("law of ") != std::string::npos || lower.find("laws of ") != std::string::npos) {
    return false;
  }
  if (Mentions(lower, kQuotedFigures)) return false;
  // A text that is one quotation from end to end is somebody's words.
  std::string all;
  for (const std::string& l : lines) all += l.substr(TextStart(l));
  return !(all.size() > 1 && all.front() == '"' && all.back() == '"');
}

bool IsExcluded(const std::vector<std::string>& lines, const std::string& key) {
  const std::string lower = EntryLower(lines);
  if (Mentions(lower, kExplicitWords)) return true;
  // Violence against women: a violent verb whose object is a woman.
  bool violent = false;
  for (const WordPattern& v : kViolentWords) {
    ForEachMatch(lower, v, [&](std::size_t at) {
      // The object follows the verb within a few words.
      const std::string object = lower.substr(at, 30);
      if (Mentions(object, kWomanWords)) violent = true;
    });
  }
  if (violent) return true;
  return kExcludedKeys.count(TextHash(key)) > 0;
}

double ThemeScore(const std::string& lower, const std::string& file, Theme theme) {
  // Zippy's non sequiturs name anything in passing.
  if (IsCode(lower) || file == "zippy") return 0;
  const bool themed_file =
      (theme == kLove && file == "love") || (theme == kMenWomen && file == "men-women");
  std::vector<bool> loose(lower.size(), false);
  int idioms = 0;
  for (std::string_view idiom : kLooseIdioms[theme]) {
    for (std::size_t at = lower.find(idiom); at != std::string::npos;
         at = lower.find(idiom, at + 1)) {
      if (at > 0 && IsLetter(lower[at - 1])) continue;
      ++idioms;
      std::fill(loose.begin() + at, loose.begin() + at + idiom.size(), true);
    }
  }
  double words = 0;
  const double size = static_cast<double>(std::max<std::size_t>(lower.size(), 1));
  for (const WordPattern& p : *kThemeWords[theme]) {
    ForEachMatch(lower, p, [&](std::size_t at) {
      if (loose[at]) return;
      // Early in the text a theme word sets the subject; late it may be a passing word.
      words += 1.0 + (1.0 - static_cast<double>(at) / size);
    });
  }
  // The themed file vouches most for a text that also names its theme.
  const double filed = themed_file ? (words > 0 ? 3 : 1) : 0;
  return filed + std::min(words, 4.0) - 1.5 * idioms;
}

bool MakeCandidate(const RawText& raw, Candidate& c, ReadStats& stats) {
  std::vector<std::string> lines;
  const Rejection rejection = Normalise(raw.lines, lines);
  if (rejection == Rejection::kEmpty) return false;
  ++stats.texts;
  switch (rejection) {
    case Rejection::kCharacters:
      ++stats.rejected_characters;
      return false;
    case Rejection::kLayout:
      ++stats.rejected_layout;
      return false;
    case Rejection::kLength:
      ++stats.rejected_length;
      return false;
    case Rejection::kNoText:
      ++stats.no_text;
      return false;
    default:
      break;
  }
  c.file = raw.file;
  c.position = raw.position;
  c.lines = std::move(lines);
  c.stored = 3;
  std::string joined;
  for (const std::string& l : c.lines) {
    c.stored += l.size() + 2;
    joined += l;
    joined += '\n';
  }
  c.hash = TextHash(joined);
  c.key = NearDuplicateKey(c.lines);
  if (IsExcluded(c.lines, c.key)) {
    ++stats.excluded;
    return false;
  }
  // Themes are judged on what the entry says, not on who said it or where: a title like
  // "Time Enough for Love" makes no love story.
  for (const Paragraph& p : SplitParagraphs(c.lines)) {
    if (p.attribution || p.lines.empty()) continue;
    for (const std::string& l : p.lines) c.lower += LowerLettersSpaces(l) + '\n';
  }
  c.single_voice = !kOtherVoiceFiles.count(c.file) && IsSingleVoice(c.lines);
  c.definition = IsDefinition(c.lines);
  if (c.definition) c.head_word = HeadWord(c.lines[0]);
  for (int t = 0; t < kThemeCount; ++t) {
    c.theme_score[t] = ThemeScore(c.lower, c.file, static_cast<Theme>(t));
  }
  return true;
}

std::vector<Candidate> DropNearDuplicates(std::vector<Candidate> candidates, ReadStats& stats) {
  auto themed = [](const Candidate& c) {
    return c.file == "love" || c.file == "men-women" || c.file == "definitions";
  };
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Candidate& x = candidates[a];
    const Candidate& y = candidates[b];
    if (x.key != y.key) return x.key < y.key;
    if (themed(x) != themed(y)) return themed(x);
    if (x.stored != y.stored) return x.stored < y.stored;
    return a < b;
  });
  std::vector<bool> keep(candidates.size(), false);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && candidates[order[i]].key == candidates[order[i - 1]].key) {
      ++stats.duplicates;
      continue;
    }
    keep[order[i]] = true;
  }
  // A text wholly contained in another: every window of kWindow letters of every kept key
  // goes into a sorted table by a rolling hash, and a longer key is looked for among the
  // keys that hold the first window of a shorter one.
  constexpr std::size_t kWindow = 24;
  constexpr std::size_t kMinContained = 30;
  constexpr std::uint64_t kBase = 1000003;
  std::uint64_t top = 1;  // kBase to the power kWindow - 1
  for (std::size_t i = 1; i < kWindow; ++i) top *= kBase;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> windows;
  auto first_window = [&](const std::string& key) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < kWindow; ++i) h = h * kBase + static_cast<unsigned char>(key[i]);
    return h;
  };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string& key = candidates[i].key;
    if (!keep[i] || key.size() < kWindow) continue;
    std::uint64_t h = first_window(key);
    for (std::size_t at = 0;; ++at) {
      windows.emplace_back(h, static_cast<std::uint32_t>(i));
      if (at + kWindow >= key.size()) break;
      h = (h - top * static_cast<unsigned char>(key[at])) * kBase +
          static_cast<unsigned char>(key[at + kWindow]);
    }
  }
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string& key = candidates[i].key;
    if (!keep[i] || key.size() < kMinContained) continue;
    const std::uint64_t h = first_window(key);
    for (auto it = std::lower_bound(windows.begin(), windows.end(), std::make_pair(h, 0u));
         it != windows.end() && it->first == h; ++it) {
      const std::size_t j = it->second;
      if (j != i && keep[j] && candidates[j].key.size() > key.size() &&
          candidates[j].key.find(key) != std::string::npos) {
        keep[i] = false;
        ++stats.contained;
        break;
      }
    }
  }
  std::vector<Candidate> kept;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(candidates[i]));
  }
  return kept;
}

namespace {

enum class Kind { kThemed, kDictionary, kAssorted };

// How one section is filled.
struct SectionRule {
  int section;  // 1..10
  Kind kind;
  Theme theme;  // for kThemed
  bool single_voice;
  int max_text_lines;
  std::size_t target_mean;  // the mean stored size, so that the Volumes stay in 65,536 bytes
};

// The small pools choose first, so that the big ones fill the rest; each "of my own"
// section before its open one, which takes what has other voices.
const std::vector<SectionRule> kSectionRules = {
    {7, Kind::kThemed, kMarriage, true, kMaxTextLines, 150},
    {6, Kind::kThemed, kMarriage, false, kMaxTextLines, 150},
    {5, Kind::kThemed, kLove, true, kMaxTextLines, 120},
    {4, Kind::kThemed, kLove, false, kMaxTextLines, 120},
    {3, Kind::kThemed, kMenWomen, true, kMaxTextLines, 120},
    {2, Kind::kThemed, kMenWomen, false, kMaxTextLines, 120},
    {10, Kind::kDictionary, kLove, false, kMaxTextLines, 150},
    {9, Kind::kAssorted, kLove, true, kMaxTextLines, 115},
    {8, Kind::kAssorted, kLove, false, 2, 55},
    {1, Kind::kAssorted, kLove, false, kMaxTextLines, 118},
};

// At most this many entries of one section open with the same words.
constexpr std::size_t kOpeningLetters = 20;
constexpr int kMaxSameOpening = 2;

std::uint64_t SectionKey(const Candidate* c, int section) {
  return Mix(c->hash + static_cast<std::uint64_t>(section) * 0x9e3779b97f4a7c15ull);
}

// The first `count` candidates of `ordered`, never more than kMaxSameOpening with the same
// opening words, under the largest size cap that keeps their mean stored size within
// `target_mean` (the smallest cap that still gives `count` when none does); empty when
// `ordered` cannot give `count` at all. Long texts give way to shorter ones only as far as
// the Volumes need.
std::vector<Candidate*> FirstUnderSizeCap(const std::vector<Candidate*>& ordered, std::size_t count,
                                          std::size_t target_mean) {
  std::vector<std::size_t> caps;
  for (const Candidate* c : ordered) caps.push_back(c->stored);
  std::sort(caps.begin(), caps.end());
  caps.erase(std::unique(caps.begin(), caps.end()), caps.end());
  std::vector<Candidate*> best;
  for (auto cap = caps.rbegin(); cap != caps.rend(); ++cap) {
    std::vector<Candidate*> chosen;
    std::size_t total = 0;
    std::map<std::string, int> openings;
    for (Candidate* c : ordered) {
      if (chosen.size() == count) break;
      if (c->stored > *cap) continue;
      if (++openings[c->key.substr(0, kOpeningLetters)] > kMaxSameOpening) continue;
      chosen.push_back(c);
      total += c->stored;
    }
    if (chosen.size() < count) break;
    best = std::move(chosen);
    if (total <= target_mean * count) break;
  }
  return best;
}

// The best candidates of a themed section: those whose strongest theme it is first, then
// by score in steps of two points, the shorter first within a step (see FirstUnderSizeCap).
std::vector<Candidate*> ChooseThemed(std::vector<Candidate*> pool, std::size_t count, Theme theme,
                                     std::size_t target_mean, int section) {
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
    return SectionKey(a, section) < SectionKey(b, section);
  });
  return FirstUnderSizeCap(pool, count, target_mean);
}

// A sample of an assorted pool, in a shuffled order of its own for each section (see
// FirstUnderSizeCap).
std::vector<Candidate*> ChooseAssorted(std::vector<Candidate*> pool, std::size_t count,
                                       std::size_t target_mean, int section) {
  std::sort(pool.begin(), pool.end(), [section](const Candidate* a, const Candidate* b) {
    const auto ka = SectionKey(a, section);
    const auto kb = SectionKey(b, section);
    return ka != kb ? ka < kb : a->position < b->position;
  });
  return FirstUnderSizeCap(pool, count, target_mean);
}

}  // namespace

Selection Select(std::vector<Candidate>& candidates) {
  Selection selection;
  for (const SectionRule& rule : kSectionRules) {
    const std::size_t count = kSectionSizes[rule.section - 1];
    std::vector<Candidate*> pool;
    for (Candidate& c : candidates) {
      if (c.taken || static_cast<int>(c.lines.size()) > rule.max_text_lines) continue;
      if (rule.single_voice && !c.single_voice) continue;
      if (rule.kind == Kind::kThemed && c.theme_score[rule.theme] <= 0) continue;
      if (rule.kind == Kind::kDictionary && !c.definition) continue;
      // The definitions are the dictionary's, wherever else they might fit.
      if (rule.kind == Kind::kAssorted && c.definition && c.file == "definitions") continue;
      pool.push_back(&c);
    }
    std::vector<Candidate*> chosen;
    if (pool.size() >= count) {
      chosen = rule.kind == Kind::kThemed
                   ? ChooseThemed(pool, count, rule.theme, rule.target_mean, rule.section)
                   : ChooseAssorted(pool, count, rule.target_mean, rule.section);
    }
    if (chosen.size() < count) {
      Fail("section " + std::to_string(rule.section) + " (\"" +
           std::string(kSectionTitleTexts[rule.section - 1]) + "\") needs " +
           std::to_string(count) + " entries but the fortune files give only " +
           std::to_string(chosen.size()) + " of " + std::to_string(pool.size()) +
           " candidates that fit its rule");
    }
    selection.pools[rule.section] = {static_cast<int>(pool.size()),
                                     static_cast<int>(pool.size() - count)};
    if (rule.kind == Kind::kDictionary) {
      std::stable_sort(chosen.begin(), chosen.end(), [](const Candidate* a, const Candidate* b) {
        if (a->head_word != b->head_word) return a->head_word < b->head_word;
        return a->file != b->file ? a->file < b->file : a->position < b->position;
      });
    }
    for (Candidate* c : chosen) {
      c->taken = true;
      selection.sections[rule.section].push_back(c);
    }
  }
  return selection;
}

}  // namespace quillory::builder
