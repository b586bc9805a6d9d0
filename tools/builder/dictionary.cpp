#include "tools/builder/dictionary.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <queue>
#include <set>
#include <thread>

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

// A set of at most a few hundred strings, by key, with the two-character beginnings of its
// strings for a quick miss: what the exact search parses with thousands of times.
class StringSet {
 public:
  StringSet() : prefixes_(256 * 256, 0), slots_(kSlots, 0) {}
  void Add(StringKey key) {
    std::size_t at = Slot(key);
    while (slots_[at] != 0 && slots_[at] != key) at = (at + 1) % kSlots;
    if (slots_[at] == 0) ++prefixes_[Prefix(key)];
    slots_[at] = key;
  }
  void Remove(StringKey key) {
    // Rebuilt without it, so that probe chains stay whole.
    std::vector<StringKey> keep;
    for (StringKey k : slots_) {
      if (k != 0 && k != key) keep.push_back(k);
    }
    std::fill(slots_.begin(), slots_.end(), 0);
    std::fill(prefixes_.begin(), prefixes_.end(), 0);
    for (StringKey k : keep) Add(k);
  }
  bool MayStart(const unsigned char* s) const { return prefixes_[s[0] * 256 + s[1]] != 0; }
  bool Contains(StringKey key) const {
    for (std::size_t at = Slot(key); slots_[at] != 0; at = (at + 1) % kSlots) {
      if (slots_[at] == key) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kSlots = 1024;
  static std::size_t Slot(StringKey key) { return Mix(key) % kSlots; }
  static std::size_t Prefix(StringKey key) { return (key & 0xFF) * 256 + ((key >> 8) & 0xFF); }
  std::vector<int> prefixes_;
  std::vector<StringKey> slots_;
};

// The optimal encoded size of one run with the strings of `set`, plus `extra` when it is
// not 0 and without `missing` when it is not 0.
int RunCost(const unsigned char* s, std::size_t n, const StringSet& set, StringKey extra,
            StringKey missing, std::vector<int>& cost) {
  cost.assign(n + 1, 0);
  const unsigned char e0 = static_cast<unsigned char>(extra & 0xFF);
  const unsigned char e1 = static_cast<unsigned char>((extra >> 8) & 0xFF);
  const int extra_length = static_cast<int>(extra >> 40);
  for (std::size_t i = n; i-- > 0;) {
    int best = cost[i + 1] + 1;
    if (i + 1 < n) {
      if (set.MayStart(s + i)) {
        for (int length = 2; length <= 5 && i + length <= n; ++length) {
          const StringKey key = MakeStringKey(s + i, length);
          if (key != missing && cost[i + length] + 1 < best && set.Contains(key)) {
            best = cost[i + length] + 1;
          }
        }
      }
      if (extra != 0 && s[i] == e0 && s[i + 1] == e1 && i + extra_length <= n &&
          cost[i + extra_length] + 1 < best && MakeStringKey(s + i, extra_length) == extra) {
        best = cost[i + extra_length] + 1;
      }
    }
    cost[i] = best;
  }
  return cost[0];
}

std::string KeyString(StringKey key) {
  std::string s;
  for (int i = 0; i < static_cast<int>(key >> 40); ++i) {
    s += static_cast<char>((key >> (8 * i)) & 0xFF);
  }
  return s;
}

// Calls `f(i, scratch)` for i in [0, n) on all cores, each thread with its own scratch
// buffer; the results must not depend on the order.
template <typename F>
void ParallelFor(std::size_t n, F f) {
  const std::size_t threads =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 16);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::vector<int> scratch;
    for (std::size_t i = next++; i < n; i = next++) f(i, scratch);
  };
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < std::min(threads, n); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

// The exact search: the runs of text, every string that occurs often enough with the runs
// it occurs in, and each run's optimal cost with the strings chosen so far.
class ExactSearch {
 public:
  explicit ExactSearch(const Segments& segments) : text_(segments.bytes) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] != 0) continue;
      if (i - start >= 2) runs_.push_back({start, i - start});
      start = i + 1;
    }
    std::unordered_map<StringKey, int> counts;
    counts.reserve(1 << 20);
    ForEachString([&](StringKey key, std::size_t) { ++counts[key]; });
    // A string met a handful of times cannot beat the ones met hundreds of times.
    constexpr int kMinCount = 6;
    for (const auto& [key, count] : counts) {
      if (count >= kMinCount) index_.emplace(key, candidates_.size()), candidates_.push_back(key);
    }
    std::sort(candidates_.begin(), candidates_.end());
    for (std::size_t i = 0; i < candidates_.size(); ++i) index_[candidates_[i]] = i;
    bounds_.resize(candidates_.size());
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      bounds_[i] =
          static_cast<long>(counts[candidates_[i]]) * (static_cast<long>(candidates_[i] >> 40) - 1);
    }
    postings_.resize(candidates_.size());
    ForEachString([&](StringKey key, std::size_t run) {
      const auto it = index_.find(key);
      if (it == index_.end()) return;
      std::vector<std::uint32_t>& runs = postings_[it->second];
      if (runs.empty() || runs.back() != run) runs.push_back(static_cast<std::uint32_t>(run));
    });
    costs_.resize(runs_.size());
    for (std::size_t r = 0; r < runs_.size(); ++r) costs_[r] = static_cast<int>(runs_[r].length);
  }

  // What adding `key` saves, exactly.
  long Gain(StringKey key, std::vector<int>& scratch) const {
    long gain = 0;
    for (std::uint32_t r : Postings(key)) {
      gain += costs_[r] - RunCost(&text_[runs_[r].start], runs_[r].length, set_, key, 0, scratch);
    }
    return gain;
  }

  // What removing `key` (a chosen string) costs, exactly.
  long Loss(StringKey key, std::vector<int>& scratch) const {
    long loss = 0;
    for (std::uint32_t r : Postings(key)) {
      loss += RunCost(&text_[runs_[r].start], runs_[r].length, set_, 0, key, scratch) - costs_[r];
    }
    return loss;
  }

  // The change in size when `out` gives way to `in`, over the runs either occurs in.
  long SwapDelta(StringKey out, StringKey in, std::vector<int>& scratch) const {
    long delta = 0;
    for (std::uint32_t r : AffectedRuns(out, in)) {
      delta += RunCost(&text_[runs_[r].start], runs_[r].length, set_, in, out, scratch) - costs_[r];
    }
    return delta;
  }

  void Add(StringKey key) {
    set_.Add(key);
    Update(Postings(key));
  }

  void Swap(StringKey out, StringKey in) {
    const std::vector<std::uint32_t> runs = AffectedRuns(out, in);
    set_.Remove(out);
    set_.Add(in);
    Update(runs);
  }

  long Total() const {
    long total = 0;
    for (int c : costs_) total += c;
    return total;
  }

  const std::vector<StringKey>& candidates() const { return candidates_; }
  const std::vector<long>& bounds() const { return bounds_; }

 private:
  struct Run {
    std::size_t start;
    std::size_t length;
  };

  template <typename Visit>
  void ForEachString(Visit visit) const {
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      const unsigned char* s = &text_[runs_[r].start];
      for (std::size_t i = 0; i + 1 < runs_[r].length; ++i) {
        for (int length = 2; length <= 5 && i + length <= runs_[r].length; ++length) {
          visit(MakeStringKey(s + i, length), r);
        }
      }
    }
  }

  const std::vector<std::uint32_t>& Postings(StringKey key) const {
    static const std::vector<std::uint32_t> kNone;
    const auto it = index_.find(key);
    return it == index_.end() ? kNone : postings_[it->second];
  }

  std::vector<std::uint32_t> AffectedRuns(StringKey a, StringKey b) const {
    const std::vector<std::uint32_t>& x = Postings(a);
    const std::vector<std::uint32_t>& y = Postings(b);
    std::vector<std::uint32_t> runs;
    std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(runs));
    return runs;
  }

  void Update(const std::vector<std::uint32_t>& runs) {
    for (std::uint32_t r : runs) {
      costs_[r] = RunCost(&text_[runs_[r].start], runs_[r].length, set_, 0, 0, scratch_);
    }
  }

  const std::vector<unsigned char>& text_;
  std::vector<Run> runs_;
  std::vector<StringKey> candidates_;
  std::unordered_map<StringKey, std::size_t> index_;
  std::vector<long> bounds_;
  std::vector<std::vector<std::uint32_t>> postings_;
  std::vector<int> costs_;
  StringSet set_;
  std::vector<int> scratch_;  // for Update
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
        ParallelFor(near.size(), [&](std::size_t i, std::vector<int>& scratch) {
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
    ParallelFor(offers.size(), [&](std::size_t i, std::vector<int>& scratch) {
      offers[i].gain = search_.Gain(offers[i].key, scratch);
      offers[i].version = chosen_.size();
    });
  }

  // What losing each chosen string would cost, the smallest first.
  std::vector<std::pair<long, StringKey>> Losses() const {
    std::vector<std::pair<long, StringKey>> losses(chosen_.size());
    ParallelFor(chosen_.size(), [&](std::size_t i, std::vector<int>& scratch) {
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
