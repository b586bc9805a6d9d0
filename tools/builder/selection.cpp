#include "tools/builder/selection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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
  // Statements: lines closed by ';' that assign, call or index; verse closes lines with
  // ';' too, but without those.
  int statements = 0;
  std::size_t start = 0;
  for (std::size_t end = lower.find('\n'); end != std::string::npos;
       start = end + 1, end = lower.find('\n', start)) {
    const std::string_view line = std::string_view(lower).substr(start, end - start);
    if (line.ends_with(";") && line.find_first_of("=()[]{}$") != std::string_view::npos) {
      ++statements;
    }
  }
  return statements >= 2;
}

// "<nick>" (after a "[12:34]" time, if any) opens a line of a chat log.
bool IsChatLine(std::string_view line) {
  std::size_t at = TextStart(line);
  if (at < line.size() && line[at] == '[') {
    const std::size_t close = line.find(']', at);
    if (close == std::string_view::npos || close - at > 10) return false;
    at = close + 1;
    while (at < line.size() && line[at] == ' ') ++at;
  }
  if (at >= line.size() || line[at] != '<') return false;
  const std::size_t close = line.find('>', at);
  return close != std::string_view::npos && close > at + 1 && close <= at + 21 &&
         line.substr(at + 1, close - at - 1).find_first_of(" <") == std::string_view::npos;
}

// A letter or digit on both sides of an '@': an e-mail address, or the one in a message ID.
bool HasMailAddress(std::string_view line) {
  for (std::size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at + 1)) {
    if (at > 0 && at + 1 < line.size() && std::isalnum(static_cast<unsigned char>(line[at - 1])) &&
        std::isalnum(static_cast<unsigned char>(line[at + 1]))) {
      return true;
    }
  }
  return false;
}

// "[... Ed.]", "... -ed.]", "[ed. note", "Editor's note": what the file's editor added.
bool HasEditorsNote(const std::string& lower_line) {
  for (std::size_t at = lower_line.find("ed"); at != std::string::npos;
       at = lower_line.find("ed", at + 1)) {
    if (at > 0 && IsLetter(lower_line[at - 1])) continue;
    std::size_t end = at + 2;
    if (end < lower_line.size() && lower_line[end] == '.') ++end;
    while (end < lower_line.size() && lower_line[end] == ' ') ++end;
    if (end < lower_line.size() && lower_line[end] == ']') return true;
  }
  return lower_line.find("[ed.") != std::string::npos ||
         lower_line.find("editor's note") != std::string::npos ||
         lower_line.find("ed. note") != std::string::npos;
}

// A line of a drawing: mostly strokes and blanks, hardly a word in it.
bool IsDrawingLine(std::string_view line) {
  int marks = 0;
  int letters = 0;
  for (char c : line) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      ++letters;
    } else if (c != ' ' && c != '\t') {
      ++marks;
    }
  }
  return marks >= 6 && marks > 2 * letters;
}

// "You will be married within a year.", "Your lucky number is 3": what a fortune cookie
// says of the reader's future.
bool IsPrediction(const std::vector<std::string>& lines) {
  const std::string_view first = std::string_view(lines[0]).substr(TextStart(lines[0]));
  // Somebody's words that open so are a quotation.
  const std::vector<bool> attributions = AttributionLines(lines);
  if (std::find(attributions.begin(), attributions.end(), true) != attributions.end()) {
    return false;
  }
  for (std::string_view opening : {"You will ", "You are going to ", "Your lucky "}) {
    if (first.starts_with(opening)) return true;
  }
  return false;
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
  // items a collection ("The Great Movie Posters:"), not a definition; under a head word
  // with its part of speech they are a dictionary's numbered senses, each with its source.
  const int attributed =
      static_cast<int>(std::count(attributions.begin(), attributions.end(), true));
  return body && (form == kPartOfSpeech || (labelled < 2 && attributed < 2));
}

namespace {

// A bare term's first line with the part of speech its definition shows, or the line as
// it is.
std::string WithShownPart(const std::vector<std::string>& lines) {
  const std::string& head = lines[0];
  if (DefinitionFormOf(head) != kTerm) return head;
  const std::size_t colon = head.find(':');
  std::string_view body = std::string_view(head).substr(colon + 1);
  if (body.find_first_not_of(' ') == std::string_view::npos && lines.size() > 1) {
    body = lines[1];
  }
  body.remove_prefix(std::min(body.size(), TextStart(body)));
  std::string part;
  for (std::string_view article : {"A ", "An ", "The "}) {
    if (body.starts_with(article)) part = ", n.";
  }
  if (body.starts_with("To ")) part = ", v.";
  if (part.empty()) return head;
  std::size_t end = colon;
  while (end > 0 && head[end - 1] == ' ') --end;
  return head.substr(0, end) + part + head.substr(colon);
}

// "word, n:" as "Word, n.:": the head word with a capital and the part of speech spelt one
// way; a first line whose part is not a plain abbreviation stays as it is.
std::string InHeadWordStyle(const std::string& head) {
  static const std::map<std::string, std::string, std::less<>> kParts = {
      {"adj", "adj."}, {"adv", "adv."},   {"conj", "conj."}, {"interj", "interj."},
      {"n", "n."},     {"pln", "pl. n."}, {"prep", "prep."}, {"pron", "pron."},
      {"v", "v."},     {"vi", "v.i."},    {"vt", "v.t."},
  };
  const std::size_t start = TextStart(head);
  const std::size_t colon = head.find(':', start);
  if (colon == std::string::npos) return head;
  const std::size_t comma = head.rfind(',', colon);
  if (comma == std::string::npos || comma <= start) return head;
  std::string letters;
  for (char c : std::string_view(head).substr(comma + 1, colon - comma - 1)) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      letters += c;
    } else if (c != '.' && c != ' ') {
      return head;
    }
  }
  const auto part = kParts.find(letters);
  if (part == kParts.end()) return head;
  std::string word = head.substr(start, comma - start);
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return head.substr(0, start) + word + ", " + part->second + head.substr(colon);
}

}  // namespace

std::string WithPartOfSpeech(const std::vector<std::string>& lines) {
  return InHeadWordStyle(WithShownPart(lines));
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

namespace {

// Splits `text` at blanks and adds the letters and digits of each piece as a word.
void AddWords(std::string_view text, std::vector<std::string>& words) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \t", i), text.size());
    std::string word = LettersAndDigits(text.substr(i, end - i));
    if (!word.empty()) words.push_back(std::move(word));
    i = end + 1;
  }
}

}  // namespace

std::vector<std::string> NearDuplicateWords(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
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
      AddWords(text, words);
    }
  }
  // An entry that is nothing but its heading keeps the heading as its words.
  if (words.empty()) {
    for (const std::string& l : lines) AddWords(l, words);
  }
  return words;
}

std::string NearDuplicateKey(const std::vector<std::string>& lines) {
  std::string key;
  for (const std::string& word : NearDuplicateWords(lines)) key += word;
  return key;
}

std::string DecisionKey(const std::string& near_duplicate_key) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : near_duplicate_key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

const char* RuleReasonName(RuleReason reason) {
  constexpr std::array<const char*, kRuleReasonCount> kNames = {
      "none", "chat", "mail address", "editor's note", "code or drawing", "label", "prediction"};
  return kNames[static_cast<int>(reason)];
}

RuleReason RuleRejection(const std::vector<std::string>& lines, const std::string& file) {
  if (file == "disclaimer") return RuleReason::kLabel;
  int drawing = 0;
  for (const std::string& line : lines) {
    if (IsChatLine(line)) return RuleReason::kChat;
    if (HasMailAddress(line)) return RuleReason::kMailAddress;
    if (HasEditorsNote(LowerLettersSpaces(line))) return RuleReason::kEditorsNote;
    if (IsDrawingLine(line)) ++drawing;
  }
  if (drawing >= 2 || IsCode(EntryLower(lines))) return RuleReason::kCode;
  if (IsPrediction(lines)) return RuleReason::kPrediction;
  return RuleReason::kNone;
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
  Normalised normalised = Normalise(raw.lines);
  if (normalised.rejection == Rejection::kEmpty) return false;
  ++stats.texts;
  switch (normalised.rejection) {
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
  c.line = raw.line;
  c.lines = std::move(normalised.lines);
  c.source_fits = normalised.source_fits;
  c.stored = 3;
  std::string joined;
  for (const std::string& l : c.lines) {
    c.stored += l.size() + 2;
    joined += l;
    joined += '\n';
  }
  c.hash = TextHash(joined);
  const std::vector<std::string> words = NearDuplicateWords(c.lines);
  for (const std::string& w : words) c.key += w;
  if (IsExcluded(c.lines, c.key)) {
    ++stats.excluded;
    return false;
  }
  if (const RuleReason reason = RuleRejection(c.lines, c.file); reason != RuleReason::kNone) {
    ++stats.rules[static_cast<int>(reason)];
    return false;
  }
  c.trigrams = WordTrigrams(words);
  // Themes are judged on what the entry says, not on who said it or where: a title like
  // "Time Enough for Love" makes no love story.
  for (const Paragraph& p : SplitParagraphs(c.lines)) {
    if (p.attribution || p.lines.empty()) continue;
    for (const std::string& l : p.lines) c.lower += LowerLettersSpaces(l) + '\n';
  }
  c.definition = IsDefinition(c.lines);
  if (c.definition) c.head_word = HeadWord(c.lines[0]);
  for (int t = 0; t < kThemeCount; ++t) {
    c.theme_score[t] = ThemeScore(c.lower, c.file, static_cast<Theme>(t));
  }
  return true;
}

namespace {

bool FromThemedFile(const Candidate& c) {
  return c.file == "love" || c.file == "men-women" || c.file == "definitions";
}

// One quotation told twice in other words: of the texts whose word 3-grams overlap by
// kSameQuotation or more, the one from a themed file, then the plainest, stays.
void DropSimilar(const std::vector<Candidate>& candidates, std::vector<bool>& keep,
                 ReadStats& stats) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (keep[i]) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Candidate& x = candidates[a];
    const Candidate& y = candidates[b];
    if (FromThemedFile(x) != FromThemedFile(y)) return FromThemedFile(x);
    if (x.stored != y.stored) return x.stored < y.stored;
    return a < b;
  });
  TrigramIndex index;
  for (std::size_t i : order) {
    if (!index.Similar(candidates[i].trigrams, kSameQuotation).empty()) {
      keep[i] = false;
      ++stats.similar;
      continue;
    }
    index.Add(i, candidates[i].trigrams);
  }
}

// A text wholly contained in another: every window of kWindow letters of every kept key
// goes into a sorted table by a rolling hash, and a longer key is looked for among the
// keys that hold the first window of a shorter one.
void DropContained(const std::vector<Candidate>& candidates, std::vector<bool>& keep,
                   ReadStats& stats) {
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
}

}  // namespace

std::vector<Candidate> DropNearDuplicates(std::vector<Candidate> candidates, ReadStats& stats) {
  const auto themed = FromThemedFile;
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
  DropContained(candidates, keep, stats);
  DropSimilar(candidates, keep, stats);
  std::vector<Candidate> kept;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(candidates[i]));
  }
  return kept;
}

}  // namespace quillory::builder
