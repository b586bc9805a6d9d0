#include "tools/builder/dictionary.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <queue>
#include <set>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

StringKey MakeStringKey(const unsigned char* s, int length) {
  StringKey k = static_cast<StringKey>(length) << 40;
  for (int i = 0; i < length; ++i) k |= static_cast<StringKey>(s[i]) << (8 * i);
  return k;
}

CodeTable MakeCodeTable(const std::vector<std::string>& dictionary) {
  CodeTable table;
  for (std::size_t i = 0; i < dictionary.size(); ++i) {
    const auto* s = reinterpret_cast<const unsigned char*>(dictionary[i].data());
    table.codes[MakeStringKey(s, static_cast<int>(dictionary[i].size()))] =
        kDictionaryFirstCode + static_cast<int>(i);
    table.prefixes[s[0] * 256 + s[1]] = true;
  }
  return table;
}

namespace {

// The shortest encoding of one run of characters: at each position either the character
// itself or a Dictionary string, chosen by dynamic programming from the end. step[i] and
// code[i] (-1 for the character itself) describe the choice at i.
int OptimalParse(const unsigned char* s, std::size_t n, const CodeTable& codes,
                 std::vector<int>& step, std::vector<int>& code) {
  std::vector<int> cost(n + 1, 0);
  step.assign(n + 1, 1);
  code.assign(n + 1, -1);
  for (std::size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    if (i + 1 >= n || !codes.prefixes[s[i] * 256 + s[i + 1]]) continue;
    for (int length = 2; length <= 5 && i + length <= n; ++length) {
      auto it = codes.codes.find(MakeStringKey(s + i, length));
      if (it != codes.codes.end() && cost[i + length] + 1 < cost[i]) {
        cost[i] = cost[i + length] + 1;
        step[i] = length;
        code[i] = it->second;
      }
    }
  }
  return cost[0];
}

// The encoded size of all segments, how often each code is used and which bytes stay
// characters.
struct ParseResult {
  long cost = 0;
  std::array<long, kDictionaryCodes> uses{};
  std::vector<bool> token_start;  // where a character or a code begins
};

ParseResult ParseAll(const Segments& segments, const CodeTable& codes) {
  const std::vector<unsigned char>& text = segments.bytes;
  ParseResult result;
  result.token_start.assign(text.size() + 1, false);
  std::vector<int> step;
  std::vector<int> code;
  std::size_t start = 0;
  for (std::size_t end = 0; end < text.size(); ++end) {
    if (text[end] != 0) continue;
    result.cost += OptimalParse(&text[start], end - start, codes, step, code);
    for (std::size_t i = 0; i < end - start; i += step[i]) {
      if (code[i] >= 0) ++result.uses[code[i] - kDictionaryFirstCode];
      result.token_start[start + i] = true;
    }
    result.token_start[end] = true;
    start = end + 1;
  }
  return result;
}

}  // namespace

void EncodeRun(std::string_view run, const CodeTable& codes, std::vector<std::uint8_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(run.data());
  std::vector<int> step;
  std::vector<int> code;
  OptimalParse(s, run.size(), codes, step, code);
  for (std::size_t i = 0; i < run.size(); i += step[i]) {
    out.push_back(code[i] >= 0 ? static_cast<std::uint8_t>(code[i]) : s[i]);
  }
}

namespace {

std::string KeyString(StringKey key) {
  std::string s;
  for (int i = 0; i < static_cast<int>(key >> 40); ++i) {
    s += static_cast<char>((key >> (8 * i)) & 0xFF);
  }
  return s;
}

// Calls `f(i, scratch)` for i in [0, n) with one scratch buffer. One thread: the search
// takes about a second of CPU alone, and threads added CPU time for little less wall time
// (0.9 s of CPU alone; 1.4 s of CPU and 0.8 s wall on four cores).
template <typename F>
void ForEach(std::size_t n, F f) {
  std::vector<int> scratch;
  for (std::size_t i = 0; i < n; ++i) f(i, scratch);
}

// The exact search: the runs of text, every string that occurs often enough with where it
// occurs, and the optimal encoding cost of every run from each of its positions with the
// strings chosen so far. Every string of the text is looked up once, when the search starts;
// from then on each position holds which of the strings that start there are chosen, so
// that the thousands of parses the search makes need no hashing. A parse with one string
// more or less differs from the kept one only around that string's occurrences: between
// them it is the kept costs plus a constant, so it is worked out only there.
class ExactSearch {
 public:
  explicit ExactSearch(const Segments& segments) : text_(segments.bytes) {
    std::size_t start = 0;
    run_of_.assign(text_.size() + 1, 0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] != 0) continue;
      if (i - start >= 2) {
        if (i - start > 0xFFFF) Fail("a stretch of text is longer than 65,535 characters");
        std::fill(run_of_.begin() + static_cast<std::ptrdiff_t>(start),
                  run_of_.begin() + static_cast<std::ptrdiff_t>(i),
                  static_cast<std::uint32_t>(runs_.size()));
        runs_.push_back({start, i - start});
      }
      start = i + 1;
    }
    // Every string of 2..5 characters, counted by sorting their keys.
    std::vector<StringKey> keys;
    keys.reserve(text_.size() * 4);
    ForEachString([&](StringKey key, std::size_t) { keys.push_back(key); });
    std::sort(keys.begin(), keys.end());
    // A string met a handful of times cannot beat the ones met hundreds of times.
    constexpr std::size_t kMinCount = 6;
    for (std::size_t i = 0; i < keys.size();) {
      std::size_t end = i;
      while (end < keys.size() && keys[end] == keys[i]) ++end;
      if (end - i >= kMinCount) {
        candidates_.push_back(keys[i]);
        bounds_.push_back(static_cast<long>(end - i) * (static_cast<long>(keys[i] >> 40) - 1));
      }
      i = end;
    }
    keys.clear();
    keys.shrink_to_fit();
    index_.reserve(candidates_.size());
    for (std::size_t i = 0; i < candidates_.size(); ++i) index_.emplace(candidates_[i], i);
    occurrences_.resize(candidates_.size());
    ForEachString([&](StringKey key, std::size_t at) {
      const auto it = index_.find(key);
      if (it != index_.end()) occurrences_[it->second].push_back(static_cast<std::uint32_t>(at));
    });
    chosen_.assign(text_.size() + 1, 0);
    kept_.assign(text_.size() + 1, 0);
    for (std::size_t r = 0; r < runs_.size(); ++r) Parse(static_cast<std::uint32_t>(r));
  }

  // What adding `key` saves, exactly.
  long Gain(StringKey key, std::vector<int>& scratch) const {
    const Change change{Bit(key), 0};
    return -Delta(
        Occurrences(key), [&](std::size_t) { return change; }, scratch);
  }

  // What removing `key` (a chosen string) costs, exactly.
  long Loss(StringKey key, std::vector<int>& scratch) const {
    const Change change{0, Bit(key)};
    return Delta(
        Occurrences(key), [&](std::size_t) { return change; }, scratch);
  }

  // The change in size when `out` gives way to `in`.
  long SwapDelta(StringKey out, StringKey in, std::vector<int>& scratch) const {
    const std::vector<std::uint32_t>& outs = Occurrences(out);
    const std::vector<std::uint32_t>& ins = Occurrences(in);
    std::vector<std::uint32_t> merged;
    std::merge(outs.begin(), outs.end(), ins.begin(), ins.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return Delta(
        merged,
        [&](std::size_t at) {
          const auto p = static_cast<std::uint32_t>(at);
          return Change{
              std::binary_search(ins.begin(), ins.end(), p) ? Bit(in) : std::uint8_t{0},
              std::binary_search(outs.begin(), outs.end(), p) ? Bit(out) : std::uint8_t{0}};
        },
        scratch);
  }

  void Add(StringKey key) {
    for (std::uint32_t p : Occurrences(key)) chosen_[p] |= Bit(key);
    Update(Occurrences(key));
  }

  void Swap(StringKey out, StringKey in) {
    for (std::uint32_t p : Occurrences(out)) chosen_[p] &= static_cast<std::uint8_t>(~Bit(out));
    for (std::uint32_t p : Occurrences(in)) chosen_[p] |= Bit(in);
    Update(Occurrences(out));
    Update(Occurrences(in));
  }

  const std::vector<StringKey>& candidates() const { return candidates_; }
  const std::vector<long>& bounds() const { return bounds_; }

 private:
  static constexpr std::size_t kReach = 5;  // a cost depends on the next five

  struct Run {
    std::size_t start;
    std::size_t length;
  };

  // The strings that join and leave the chosen ones at a position, as bits of `chosen_`.
  struct Change {
    std::uint8_t joins;
    std::uint8_t leaves;
  };

  // Calls `visit(key, position)` for every string of 2..5 characters in every run.
  template <typename Visit>
  void ForEachString(Visit visit) const {
    for (const Run& run : runs_) {
      const unsigned char* s = &text_[run.start];
      for (std::size_t i = 0; i + 1 < run.length; ++i) {
        for (int length = 2; length <= 5 && i + length <= run.length; ++length) {
          visit(MakeStringKey(s + i, length), run.start + i);
        }
      }
    }
  }

  // The bit of `chosen_` that stands for a string of the length of `key`.
  static std::uint8_t Bit(StringKey key) {
    return static_cast<std::uint8_t>(1u << ((key >> 40) - 2));
  }

  const std::vector<std::uint32_t>& Occurrences(StringKey key) const {
    static const std::vector<std::uint32_t> kNone;
    const auto it = index_.find(key);
    return it == index_.end() ? kNone : occurrences_[it->second];
  }

  // The cheapest cost at a position where the strings of `chosen` (bits, as `chosen_`)
  // are there to use, given the costs after it (`after(j)` for the position j further on),
  // at most `left` characters before the run ends.
  template <typename After>
  static int CostAt(std::uint8_t chosen, std::size_t left, After after) {
    int best = after(1) + 1;
    for (std::size_t length = 2; length <= kReach && length <= left; ++length) {
      if (chosen & (1u << (length - 2))) best = std::min(best, after(length) + 1);
    }
    return best;
  }

  // How far the strings chosen at a position reach: the length of the longest, or 1.
  static std::size_t Longest(std::uint8_t chosen) {
    return chosen == 0 ? 1 : static_cast<std::size_t>(std::bit_width(chosen)) + 1;
  }

  // Parses run `r` afresh with the chosen strings into the kept costs.
  void Parse(std::uint32_t r) {
    const Run& run = runs_[r];
    std::uint16_t* cost = &kept_[run.start];
    const std::uint8_t* chosen = &chosen_[run.start];
    cost[run.length] = 0;
    for (std::size_t i = run.length; i-- > 0;) {
      cost[i] = static_cast<std::uint16_t>(
          CostAt(chosen[i], run.length - i, [&](std::size_t j) { return int{cost[i + j]}; }));
    }
  }

  // True when, from q on, the costs that the positions before q read differ from the kept
  // ones by `offset`: those reach as far as the longest chosen string at q - 4 .. q - 1 goes.
  bool FollowsKept(const Run& run, std::size_t q, const int* cost, int offset) const {
    const std::uint16_t* kept = &kept_[run.start];
    const std::uint8_t* chosen = &chosen_[run.start];
    std::size_t reach = q;
    for (std::size_t i = q >= kReach - 1 ? q - (kReach - 1) : 0; i < q; ++i) {
      reach = std::max(reach, std::min(i + Longest(chosen[i]), run.length));
    }
    for (std::size_t j = q + 1; j <= reach; ++j) {
      if (cost[j] - kept[j] != offset) return false;
    }
    return true;
  }

  // The cost of run `r` with the changes `change(position)` at the run's text positions
  // `first`..`last` (ascending) and none elsewhere.
  template <typename ChangeAt>
  int CostWith(std::uint32_t r, const std::uint32_t* first, const std::uint32_t* last,
               ChangeAt change, std::vector<int>& scratch) const {
    const Run& run = runs_[r];
    const std::uint16_t* kept = &kept_[run.start];
    const std::uint8_t* chosen = &chosen_[run.start];
    if (scratch.size() < run.length + 1) scratch.resize(run.length + 1);
    int* cost = scratch.data();
    int offset = 0;                    // before the occurrences worked out: cost = kept + offset
    const std::uint32_t* next = last;  // the occurrences not yet reached are [first, next)
    while (next != first) {
      const std::size_t p = *(next - 1) - run.start;
      for (std::size_t j = p + 1; j <= std::min(p + kReach, run.length); ++j) {
        cost[j] = kept[j] + offset;
      }
      for (std::size_t q = p;; --q) {
        std::uint8_t here = chosen[q];
        if (next != first && *(next - 1) - run.start == q) {
          const Change c = change(*(next - 1));
          here = static_cast<std::uint8_t>((here | c.joins) & ~c.leaves);
          --next;
        }
        cost[q] = CostAt(here, run.length - q, [&](std::size_t j) { return cost[q + j]; });
        offset = cost[q] - kept[q];
        if (q == 0) return cost[0];
        // The costs before q follow the kept ones (plus the offset) up to the next
        // occurrence when every cost they read from here on does.
        if ((next == first || *(next - 1) - run.start + kReach - 1 < q) &&
            FollowsKept(run, q, cost, offset)) {
          break;
        }
      }
    }
    return kept[0] + offset;
  }

  // The change in size over all runs with the changes `change(position)` at `positions`
  // (ascending).
  template <typename ChangeAt>
  long Delta(const std::vector<std::uint32_t>& positions, ChangeAt change,
             std::vector<int>& scratch) const {
    long delta = 0;
    for (std::size_t i = 0; i < positions.size();) {
      const std::uint32_t r = run_of_[positions[i]];
      std::size_t end = i;
      while (end < positions.size() && run_of_[positions[end]] == r) ++end;
      delta += CostWith(r, &positions[i], positions.data() + end, change, scratch) -
               kept_[runs_[r].start];
      i = end;
    }
    return delta;
  }

  void Update(const std::vector<std::uint32_t>& positions) {
    std::uint32_t last = static_cast<std::uint32_t>(-1);
    for (std::uint32_t p : positions) {
      if (run_of_[p] != last) Parse(last = run_of_[p]);
    }
  }

  const std::vector<unsigned char>& text_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> run_of_;  // per text position
  std::vector<StringKey> candidates_;  // ascending
  std::unordered_map<StringKey, std::size_t> index_;
  std::vector<long> bounds_;
  std::vector<std::vector<std::uint32_t>> occurrences_;  // per candidate, text positions
  // Per text position: bit length - 2 set where the string of that length there is chosen.
  std::vector<std::uint8_t> chosen_;
  std::vector<std::uint16_t> kept_;  // per text position: the cost from there to the run's end
};

}  // namespace

long EncodedSize(const Segments& segments, const std::vector<std::string>& dictionary) {
  return ParseAll(segments, MakeCodeTable(dictionary)).cost;
}

namespace {

// A string offered to the Dictionary with what it saves.
struct Offer {
  long gain;
  StringKey key;
  std::size_t version;  // how many strings were chosen when `gain` was found
};

// The largest saving first, then the smallest key.
struct SavesLess {
  bool operator()(const Offer& a, const Offer& b) const {
    return a.gain != b.gain ? a.gain < b.gain : a.key > b.key;
  }
};

// The search for the Dictionary: the strings chosen so far and the offers of the others.
class DictionarySearch {
 public:
  explicit DictionarySearch(const Segments& segments) : search_(segments) {
    const std::vector<StringKey>& candidates = search_.candidates();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      queue_.push({search_.bounds()[i], candidates[i], static_cast<std::size_t>(-1)});
    }
  }

  // Greedy on exact saving, lazily: a string's last known saving bounds what it saves now
  // (more strings chosen leave it less to cover), so only the best bounds are recomputed,
  // kBatch at a time, and a string is taken when its saving, known for the current
  // Dictionary, beats every other bound.
  void ChooseGreedily() {
    constexpr std::size_t kBatch = 32;
    while (chosen_.size() < static_cast<std::size_t>(kDictionaryCodes) && !queue_.empty()) {
      if (queue_.top().version == chosen_.size()) {
        const StringKey key = queue_.top().key;
        queue_.pop();
        search_.Add(key);
        chosen_.push_back(key);
        in_use_.insert(key);
        continue;
      }
      std::vector<Offer> batch;
      while (!queue_.empty() && batch.size() < kBatch && queue_.top().version != chosen_.size()) {
        batch.push_back(queue_.top());
        queue_.pop();
      }
      Evaluate(batch);
      for (const Offer& o : batch) {
        if (o.gain > 0) queue_.push(o);
      }
    }
    if (chosen_.size() < static_cast<std::size_t>(kDictionaryCodes)) {
      Fail("the selected texts give only " + std::to_string(chosen_.size()) +
           " useful Dictionary strings of the 128 needed");
    }
  }

  // Swaps judged exactly on the runs they touch: the chosen strings that save least give
  // way, one for one, to the best of the strings left out, each swap kept only when the
  // whole encoding gets shorter, until a round finds none.
  void SwapWeakestForBest() {
    constexpr int kRounds = 40;
    constexpr std::size_t kOffers = 48;
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<std::pair<long, StringKey>> losses = Losses();
      std::vector<Offer> offers;
      while (!queue_.empty() && offers.size() < kOffers) {
        if (!in_use_.count(queue_.top().key)) offers.push_back(queue_.top());
        queue_.pop();
      }
      Evaluate(offers);
      std::sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) {
        return a.gain != b.gain ? a.gain > b.gain : a.key < b.key;
      });
      int swaps = 0;
      std::size_t weakest = 0;
      std::vector<int> scratch;
      for (Offer& offer : offers) {
        if (weakest < losses.size() && offer.gain > losses[weakest].first &&
            search_.SwapDelta(losses[weakest].second, offer.key, scratch) < 0) {
          Swap(losses[weakest].second, offer.key);
          queue_.push(
              {losses[weakest].first, losses[weakest].second, static_cast<std::size_t>(-1)});
          ++weakest;
          ++swaps;
        } else {
          queue_.push(offer);
        }
      }
      if (swaps == 0) break;
    }
  }

  // Each of the weakest strings against its neighbours: the strings that overlap it by two
  // characters or more, which save little while it stays and may save more without it
  // ("the" for "the ").
  void SwapWeakestForNeighbours() {
    constexpr std::size_t kNeighbourRounds = 2;
    constexpr std::size_t kWeakest = 16;
    for (std::size_t round = 0; round < kNeighbourRounds; ++round) {
      const std::vector<std::pair<long, StringKey>> losses = Losses();
      int swaps = 0;
      for (std::size_t w = 0; w < kWeakest && w < losses.size(); ++w) {
        const StringKey out = losses[w].second;
        const std::vector<StringKey> near = Neighbours(out);
        std::vector<long> deltas(near.size());
        ForEach(near.size(), [&](std::size_t i, std::vector<int>& scratch) {
          deltas[i] = search_.SwapDelta(out, near[i], scratch);
        });
        const auto best = std::min_element(deltas.begin(), deltas.end());
        if (best == deltas.end() || *best >= 0) continue;
        Swap(out, near[best - deltas.begin()]);
        ++swaps;
      }
      if (swaps == 0) break;
    }
  }

  // The chosen strings in byte order.
  std::vector<std::string> Dictionary() const {
    std::vector<StringKey> chosen = chosen_;
    std::sort(chosen.begin(), chosen.end());
    std::vector<std::string> dictionary;
    for (StringKey key : chosen) dictionary.push_back(KeyString(key));
    return dictionary;
  }

 private:
  void Evaluate(std::vector<Offer>& offers) {
    ForEach(offers.size(), [&](std::size_t i, std::vector<int>& scratch) {
      offers[i].gain = search_.Gain(offers[i].key, scratch);
      offers[i].version = chosen_.size();
    });
  }

  // What losing each chosen string would cost, the smallest first.
  std::vector<std::pair<long, StringKey>> Losses() const {
    std::vector<std::pair<long, StringKey>> losses(chosen_.size());
    ForEach(chosen_.size(), [&](std::size_t i, std::vector<int>& scratch) {
      losses[i] = {search_.Loss(chosen_[i], scratch), chosen_[i]};
    });
    std::sort(losses.begin(), losses.end());
    return losses;
  }

  // The strings left out that overlap `weak` by its first or last two characters, the
  // most frequent first: the others cannot make up for it.
  std::vector<StringKey> Neighbours(StringKey weak_key) const {
    constexpr std::size_t kNeighbours = 16;
    const std::vector<StringKey>& candidates = search_.candidates();
    const std::string weak = KeyString(weak_key);
    std::vector<std::pair<long, StringKey>> overlapping;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      if (in_use_.count(candidates[c])) continue;
      const std::string other = KeyString(candidates[c]);
      if (other.find(weak.substr(0, 2)) != std::string::npos ||
          other.find(weak.substr(weak.size() - 2)) != std::string::npos) {
        overlapping.emplace_back(search_.bounds()[c], candidates[c]);
      }
    }
    std::sort(overlapping.begin(), overlapping.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<StringKey> near;
    for (std::size_t i = 0; i < overlapping.size() && i < kNeighbours; ++i) {
      near.push_back(overlapping[i].second);
    }
    return near;
  }

  void Swap(StringKey out, StringKey in) {
    search_.Swap(out, in);
    *std::find(chosen_.begin(), chosen_.end(), out) = in;
    in_use_.erase(out);
    in_use_.insert(in);
  }

  ExactSearch search_;
  std::priority_queue<Offer, std::vector<Offer>, SavesLess> queue_;
  std::vector<StringKey> chosen_;
  std::set<StringKey> in_use_;
};

}  // namespace

std::vector<std::string> ChooseDictionary(const Segments& segments) {
  DictionarySearch search(segments);
  search.ChooseGreedily();
  search.SwapWeakestForBest();
  search.SwapWeakestForNeighbours();
  return search.Dictionary();
}

std::vector<std::uint8_t> DictionaryBlock(const std::vector<std::string>& dictionary) {
  std::vector<std::uint8_t> block(kDictionaryCodes * kDictionaryRecordBytes, 0);
  for (std::size_t i = 0; i < dictionary.size() && i < kDictionaryCodes; ++i) {
    const std::string& s = dictionary[i];
    block[i * kDictionaryRecordBytes] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), block.begin() + i * kDictionaryRecordBytes + 1);
  }
  return block;
}

}  // namespace quillory::builder
