// Rows are filtered with the usual choice (the filter with the smallest sum
// of absolute residuals), then compressed: LZ77 over a 32 KiB window with
// hash chains and one step of lazy matching, in blocks with their own
// Huffman codes. Every choice is made by fixed rules with fixed tie-breaks.
#include "contentgen/PngFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <queue>
#include <stdexcept>
#include <string>

#include "world/Crc32.h"

namespace {

// ---------------------------------------------------------------- bits

class TBitWriter {
public:
  explicit TBitWriter(std::vector<uint8_t>& out) : Out(out) {}
  // The low n bits of v, least significant first.
  void Put(uint32_t v, int n) {
    // v must have no bits set at n or above: nothing masks them, and they would run into the next
    // value.
    Buffer |= static_cast<uint64_t>(v) << Count;
    Count += n;
    // At most 7 bits stay behind, so the 64-bit buffer has room for any 32-bit v.
    while (Count >= 8) {
      Out.push_back(static_cast<uint8_t>(Buffer));
      Buffer >>= 8;
      Count -= 8;
    }
  }
  // Pads the last byte with zero bits. Call it once after the final block, not between blocks,
  // because deflate blocks follow each other without byte alignment.
  void Flush() {
    if (Count > 0) Out.push_back(static_cast<uint8_t>(Buffer));
    Buffer = 0;
    Count = 0;
  }

private:
  // Owned by the caller and must outlive the writer.
  std::vector<uint8_t>& Out;
  uint64_t Buffer = 0;
  int Count = 0;
};

// ---------------------------------------------------------------- Huffman

// Code lengths of at most maxBits for the given frequencies. Ties are broken
// by a node's creation order, so the result does not depend on the library's
// heap. A code that comes out too long is rebuilt from halved counts.
std::vector<int> CodeLengths(std::vector<uint32_t> freq, int maxBits) {
  const size_t n = freq.size();
  int used = 0;
  for (uint32_t f : freq) used += f > 0;
  // Deflate wants two codes at least; the spare ones are never written.
  for (size_t s = 0; used < 2 && s < n; ++s)
    if (freq[s] == 0) freq[s] = 1, ++used;
  for (;;) {
    struct TNode {
      uint64_t Weight;
      int Parent;
    };
    std::vector<TNode> nodes;
    using TKey = std::pair<uint64_t, int>; // weight, node
    // Smallest weight first, then lowest index, so leaves go before merged nodes of equal weight.
    // Counts 1, 1, 2, 4 end with lengths 3, 3, 2, 1.
    std::priority_queue<TKey, std::vector<TKey>, std::greater<TKey>> heap;
    std::vector<int> leaf(n, -1);
    for (size_t s = 0; s < n; ++s)
      if (freq[s]) {
        leaf[s] = static_cast<int>(nodes.size());
        nodes.push_back({freq[s], -1});
        heap.push({freq[s], leaf[s]});
      }
    while (heap.size() > 1) {
      const TKey a = heap.top();
      heap.pop();
      const TKey b = heap.top();
      heap.pop();
      const int parent = static_cast<int>(nodes.size());
      nodes.push_back({a.first + b.first, -1});
      nodes[a.second].Parent = parent;
      nodes[b.second].Parent = parent;
      heap.push({a.first + b.first, parent});
    }
    std::vector<int> lengths(n, 0);
    int longest = 0;
    for (size_t s = 0; s < n; ++s) {
      if (leaf[s] < 0) continue;
      int depth = 0;
      // The root alone has no parent, so the steps up to it are the code length.
      for (int i = leaf[s]; nodes[i].Parent >= 0; i = nodes[i].Parent) ++depth;
      lengths[s] = depth;
      longest = std::max(longest, depth);
    }
    if (longest <= maxBits) return lengths;
    // Halving flattens the counts, and the low bit keeps a used symbol from dropping to zero: 9
    // becomes 5, 3, then 1. Once all are 1 the tree is balanced, at most 9 deep for 286 symbols,
    // so the loop ends for the limits used here.
    for (uint32_t& f : freq)
      if (f) f = (f >> 1) | 1;
  }
}

// Canonical codes for the lengths, bit-reversed for the LSB-first stream.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  std::array<uint32_t, 17> count{}, next{};
  for (int l : lengths) ++count[l];
  // Length 0 marks an unused symbol; counting it would shift all the codes.
  count[0] = 0;
  uint32_t code = 0;
  for (int bits = 1; bits <= 16; ++bits) {
    // First code of each length, following on from the shorter ones. Lengths 1, 2, 3, 3 start at
    // 0, 2 and 6, giving 0, 10, 110 and 111.
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (!l) continue;
    uint32_t c = next[l]++, r = 0;
    // Huffman codes are read from their top bit, while Put sends the lowest bit first, so 110 is
    // stored as 011.
    for (int i = 0; i < l; ++i) r |= ((c >> i) & 1u) << (l - 1 - i);
    codes[s] = r;
  }
  return codes;
}

// ---------------------------------------------------------------- LZ77

constexpr int MinMatch = 3, MaxMatch = 258, Window = 32768, MaxChain = 64;

// Test Dist before reading LitLen, since a literal 5 and a match of length 5 differ only there. A
// real distance is at least 1.
struct TSymbol {
  uint16_t LitLen; // 0..255 literal, else match length 3..258
  uint16_t Dist;   // 0 for a literal
};

constexpr uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Index of the largest base not above len, which must be at least 3. Length 20 gives 12, with 1
// left for the extra bits. Searching from the top gives 258 its own code instead of 227 plus 31.
int LengthCode(int len) {
  int i = 28;
  while (LengthBase[i] > len) --i;
  return i;
}
// Same search for distances, from 1 up: 100 gives index 13, base 97, with 3 left over.
int DistCode(int dist) {
  int i = 29;
  while (DistBase[i] > dist) --i;
  return i;
}

// Finds earlier copies of the coming bytes through hash chains. Head holds the newest position for
// each hash and Prev links a position to the one before it with the same hash, -1 ending the
// chain. Positions must be inserted once each and in rising order, and the data must outlive the
// matcher.
class TMatcher {
public:
  explicit TMatcher(const std::vector<uint8_t>& data) : D(data), Head(1 << 15, -1), Prev(data.size(), -1) {}

  // Longest match for position pos among earlier positions (already inserted).
  int Longest(size_t pos, int& dist) const {
    int best = 0;
    // Fewer than three bytes cannot be hashed or matched. This also covers the look-ahead in Parse
    // when it steps past the end.
    if (pos + MinMatch > D.size()) return 0;
    const int limit = static_cast<int>(std::min<size_t>(MaxMatch, D.size() - pos));
    int chain = MaxChain;
    for (int cand = Head[HashAt(pos)]; cand >= 0 && chain-- > 0; cand = Prev[cand]) {
      // The chain runs from newest to oldest, so everything after this candidate is farther away
      // still.
      if (pos - static_cast<size_t>(cand) > Window) break;
      // A match may run on past pos into the bytes it produces, which deflate allows: in six equal
      // bytes, position 1 matches at distance 1 with length 5.
      int len = 0;
      while (len < limit && D[cand + len] == D[pos + len]) ++len;
      // Strictly longer, so among equal lengths the nearest wins, and a nearer one never needs
      // more extra bits.
      if (len > best) {
        best = len;
        dist = static_cast<int>(pos - cand);
        if (len == limit) break;
      }
    }
    // Different bytes can share a hash, so a candidate may match for less than three bytes.
    // Callers use dist only when the result is not zero.
    return best >= MinMatch ? best : 0;
  }
  void Insert(size_t pos) {
    if (pos + MinMatch > D.size()) return;
    const uint32_t h = HashAt(pos);
    // The old head must be saved before it is replaced. Inserting a position twice would link it
    // to itself.
    Prev[pos] = Head[h];
    Head[h] = static_cast<int>(pos);
  }

private:
  uint32_t HashAt(size_t pos) const {
    const uint32_t v = D[pos] | (D[pos + 1] << 8) | (D[pos + 2] << 16);
    // Keeps the top 15 bits of the product, matching the 1 << 15 entries of Head.
    return (v * 2654435761u) >> 17;
  }
  const std::vector<uint8_t>& D;
  std::vector<int> Head, Prev;
};

std::vector<TSymbol> Parse(const std::vector<uint8_t>& data) {
  std::vector<TSymbol> out;
  TMatcher m(data);
  size_t pos = 0;
  while (pos < data.size()) {
    int dist = 0;
    int len = m.Longest(pos, dist);
    if (len) {
      // One step of lazy matching: a longer match one byte on wins.
      m.Insert(pos);
      int nextDist = 0;
      // The current position is already inserted, so this search can find it at distance 1.
      const int next = m.Longest(pos + 1, nextDist);
      if (next > len) {
        // The current byte goes out as a literal and the longer match starts one byte later: 3
        // here against 5 there becomes one literal plus 5, six bytes in all.
        out.push_back({data[pos], 0});
        ++pos;
        len = next;
        dist = nextDist;
      } else {
        out.push_back({static_cast<uint16_t>(len), static_cast<uint16_t>(dist)});
        // Starts at 1 because pos itself was inserted before the look-ahead.
        for (int i = 1; i < len; ++i) m.Insert(pos + i);
        pos += len;
        continue;
      }
      out.push_back({static_cast<uint16_t>(len), static_cast<uint16_t>(dist)});
      // Starts at 0 because pos has moved on to a byte not yet inserted.
      for (int i = 0; i < len; ++i) m.Insert(pos + i);
      pos += len;
    } else {
      out.push_back({data[pos], 0});
      m.Insert(pos);
      ++pos;
    }
  }
  return out;
}

// ---------------------------------------------------------------- blocks

constexpr int BlockSymbols = 1 << 16;
constexpr int CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Works in two passes over the same symbols: the first counts them to build the codes, the second
// writes them. Both must map a symbol to the same code, or the second would meet one without a
// length.
void WriteBlock(TBitWriter& bits, const TSymbol* sym, size_t count, bool last) {
  std::vector<uint32_t> litFreq(286, 0), distFreq(30, 0);
  for (size_t i = 0; i < count; ++i) {
    if (sym[i].Dist == 0) {
      ++litFreq[sym[i].LitLen];
    } else {
      ++litFreq[257 + LengthCode(sym[i].LitLen)];
      ++distFreq[DistCode(sym[i].Dist)];
    }
  }
  // The end-of-block symbol occurs once in each block and needs a code too.
  ++litFreq[256];
  const std::vector<int> litLen = CodeLengths(litFreq, 15), distLen = CodeLengths(distFreq, 15);
  int nLit = 286, nDist = 30;
  while (nLit > 257 && litLen[nLit - 1] == 0) --nLit;
  while (nDist > 1 && distLen[nDist - 1] == 0) --nDist;
  // The code lengths themselves, one code-length symbol each (no runs).
  std::vector<int> all(litLen.begin(), litLen.begin() + nLit);
  all.insert(all.end(), distLen.begin(), distLen.begin() + nDist);
  std::vector<uint32_t> clFreq(19, 0);
  // Lengths stop at 15, so the repeat symbols 16 to 18 are not counted.
  for (int l : all) ++clFreq[l];
  const std::vector<int> clLen = CodeLengths(clFreq, 7);
  const std::vector<uint32_t> clCode = CanonicalCodes(clLen), litCode = CanonicalCodes(litLen),
                              distCode = CanonicalCodes(distLen);

  bits.Put(last ? 1 : 0, 1);
  bits.Put(2, 2); // dynamic Huffman codes
  bits.Put(static_cast<uint32_t>(nLit - 257), 5);
  bits.Put(static_cast<uint32_t>(nDist - 1), 5);
  // The field holds the count less 4, so 15 announces that all 19 lengths follow, unused ones as
  // zero.
  bits.Put(19 - 4, 4);
  for (int i : CodeLengthOrder) bits.Put(static_cast<uint32_t>(clLen[i]), 3);
  for (int l : all) bits.Put(clCode[l], clLen[l]);
  for (size_t i = 0; i < count; ++i) {
    const TSymbol& s = sym[i];
    if (s.Dist == 0) {
      bits.Put(litCode[s.LitLen], litLen[s.LitLen]);
      continue;
    }
    const int lc = LengthCode(s.LitLen), dc = DistCode(s.Dist);
    bits.Put(litCode[257 + lc], litLen[257 + lc]);
    // Extra bits follow their own code directly: length 20 sends code 269, then 20 - 19 = 1 in two
    // bits. Codes without extra bits put nothing.
    bits.Put(static_cast<uint32_t>(s.LitLen - LengthBase[lc]), LengthExtra[lc]);
    bits.Put(distCode[dc], distLen[dc]);
    bits.Put(static_cast<uint32_t>(s.Dist - DistBase[dc]), DistExtra[dc]);
  }
  bits.Put(litCode[256], litLen[256]);
}

// ---------------------------------------------------------------- PNG

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    // Reducing at each byte keeps both sums below 65521, so they fit the 16-bit halves of the
    // result.
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutBE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  PutBE(out, static_cast<uint32_t>(body.size()));
  // Taken after the length field, because the CRC covers the type and body only.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  PutBE(out, Crc32(out.data() + start, out.size() - start));
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // Ties go to a, then b, then c, as the decoder resolves them. For a = 10, b = 20, c = 12, p is
  // 18 and the distances are 8, 2 and 6, so b is chosen.
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Each row as its filter byte and residuals.
std::vector<uint8_t> FilterRows(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> out;
  out.reserve((stride + 1) * height);
  std::vector<uint8_t> zero(stride, 0), trial(stride), best(stride);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + y * stride;
    // The first row has no row above it, and the format treats the missing one as zeros.
    const uint8_t* up = y ? row - stride : zero.data();
    uint64_t bestCost = ~0ull;
    int bestFilter = 0;
    for (int f = 0; f < 5; ++f) {
      uint64_t cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        // Left, above and above-left bytes of the same channel, four bytes per pixel. They come
        // from the original pixels, which the decoder has restored by then.
        const int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
        const int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : Paeth(a, b, c);
        trial[i] = static_cast<uint8_t>(row[i] - pred);
        // Residuals wrap modulo 256 and are weighed as signed: 10 predicted as 12 is stored as 254
        // and costs 2.
        cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
      }
      // On equal cost the lower filter number stays.
      if (cost < bestCost) {
        bestCost = cost;
        bestFilter = f;
        // The old contents left in trial do not matter, as the next filter overwrites the whole
        // row.
        best.swap(trial);
      }
    }
    out.push_back(static_cast<uint8_t>(bestFilter));
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

// The deflate stream (RFC 1951) of the filtered rows.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  const std::vector<TSymbol> symbols = Parse(data);
  std::vector<uint8_t> out;
  TBitWriter bits(out);
  size_t done = 0;
  // Runs at least once, so even empty input gets the final block that a deflate stream must have.
  do {
    const size_t count = std::min<size_t>(BlockSymbols, symbols.size() - done);
    WriteBlock(bits, symbols.data() + done, count, done + count == symbols.size());
    done += count;
  } while (done < symbols.size());
  bits.Flush();
  return out;
}

} // namespace

std::vector<uint8_t> EncodePortablePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbaTopFirst) {
  // FilterRows reads rows by pointer without checking, so the byte count must match exactly here.
  if (width == 0 || height == 0 || rgbaTopFirst.size() != static_cast<size_t>(width) * height * 4)
    throw std::invalid_argument("EncodePortablePng: " + std::to_string(width) + " x " + std::to_string(height) +
                                " pixels do not match " + std::to_string(rgbaTopFirst.size()) + " bytes");
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> png(signature, signature + 8);
  std::vector<uint8_t> header;
  PutBE(header, width);
  PutBE(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", header);
  const std::vector<uint8_t> raw = FilterRows(width, height, rgbaTopFirst);
  std::vector<uint8_t> z = {0x78, 0xda}; // deflate, 32 KiB window
  const std::vector<uint8_t> body = Deflate(raw);
  z.insert(z.end(), body.begin(), body.end());
  // The checksum covers the filtered rows before compression, not the pixels or the deflate
  // stream.
  PutBE(z, Adler32(raw));
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}
