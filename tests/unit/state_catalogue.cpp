// The catalogue's Writers and Readers columns against the code: every file
// of src/ that names a shared variable is listed for it, every file listed
// names it, and every file that assigns it, or changes a list in place, is
// among its writers. (A write through a reference or a pointer handed to a
// helper is not seen, so a listed writer needs only to name the variable.)
// An entry is a file ("game/Physics") or a whole layer ("render").
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "state/GameState.h"

namespace fs = std::filesystem;

namespace {

struct TRow {
  std::string Name, Writers, Readers;
  bool List;
};

std::vector<TRow> Rows() {
  return {
#define SCALAR_ROW(Type, Name, Start, Dump, Meaning, Writers, Readers) {#Name, Writers, Readers, false},
#define OBJECT_ROW(Type, Name, Meaning, Writers, Readers) {#Name, Writers, Readers, true},
      VRESK_STATE_SCALARS(SCALAR_ROW) VRESK_STATE_OBJECTS(OBJECT_ROW)
#undef SCALAR_ROW
#undef OBJECT_ROW
  };
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The text with comments, string and character literals blanked out, so
// that only code is searched.
std::string CodeOnly(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      const size_t end = std::min(out.find("*/", i + 2), out.size() - 2) + 2;
      for (; i < end; ++i)
        if (out[i] != '\n') out[i] = ' ';
      --i;
    } else if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i];
      for (++i; i < out.size() && out[i] != quote; ++i) {
        if (out[i] == '\\') out[i++] = ' ';
        if (i < out.size()) out[i] = ' ';
      }
    }
  }
  return out;
}

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t SkipSpace(const std::string& t, size_t p) {
  while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
  return p;
}

// Whether the name that ends at p is assigned, stepped, or (for a list) changed
// by one of its own members or an element assignment.
bool WrittenAfter(const std::string& t, size_t p, bool list) {
  p = SkipSpace(t, p);
  if (p + 1 < t.size()) {
    const std::string two = t.substr(p, 2);
    if (two == "++" || two == "--" || two == "+=" || two == "-=" || two == "*=" || two == "/=" || two == "|=" ||
        two == "&=")
      return true;
  }
  if (p < t.size() && t[p] == '=' && (p + 1 >= t.size() || t[p + 1] != '=')) return true;
  if (!list) return false;
  if (p < t.size() && t[p] == '[') {
    const size_t close = t.find(']', p);
    if (close == std::string::npos) return false;
    const size_t q = SkipSpace(t, close + 1);
    return q < t.size() && t[q] == '=' && (q + 1 >= t.size() || t[q + 1] != '=');
  }
  static const std::set<std::string> Changing = {"push_back", "emplace_back", "clear", "erase", "resize",
                                                 "assign", "reset", "insert", "pop_back", "swap"};
  // GameMap->Gores.push_back(...): up to two member steps.
  for (int step = 0; step < 2; ++step) {
    if (t.compare(p, 1, ".") == 0) {
      ++p;
    } else if (t.compare(p, 2, "->") == 0) {
      p += 2;
    } else {
      return false;
    }
    p = SkipSpace(t, p);
    size_t e = p;
    while (e < t.size() && IdentChar(t[e])) ++e;
    const std::string member = t.substr(p, e - p);
    p = SkipSpace(t, e);
    if (Changing.count(member) && p < t.size() && t[p] == '(') return true;
  }
  return false;
}

// Whether the name that starts at p is a member of something else
// (m->Health, seen.X, TMap::Gores) rather than the shared variable
// (::PlayerX is the variable).
bool MemberAt(const std::string& t, size_t p) {
  size_t b = p;
  while (b > 0 && std::isspace(static_cast<unsigned char>(t[b - 1]))) --b;
  if (b > 0 && t[b - 1] == '.') return true;
  if (b > 1 && t.compare(b - 2, 2, "->") == 0) return true;
  if (b > 1 && t.compare(b - 2, 2, "::") == 0) {
    size_t q = b - 2;
    while (q > 0 && std::isspace(static_cast<unsigned char>(t[q - 1]))) --q;
    return q > 0 && (IdentChar(t[q - 1]) || t[q - 1] == '>');
  }
  return false;
}

struct TUse {
  std::set<std::string> Named, Written;
};

// Every use of every catalogue name in the layers that can see the catalogue,
// by file ("layer/File", header and source together).
std::map<std::string, TUse> Uses(const std::vector<TRow>& rows) {
  std::map<std::string, TUse> uses;
  std::map<std::string, bool> lists;
  for (const TRow& r : rows) lists[r.Name] = r.List;
  const fs::path src = fs::path(VRESK_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    const std::string layer = path.parent_path().filename().string();
    // The catalogue itself, and the layers below it, which cannot include it
    // (a name there is something else of the same name).
    if (layer == "state" || layer == "world" || layer == "platform") continue;
    const std::string file = layer + "/" + path.stem().string();
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string t = CodeOnly(buffer.str());
    for (size_t i = 0; i < t.size();) {
      if (!IdentChar(t[i]) || std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        continue;
      }
      size_t e = i;
      while (e < t.size() && IdentChar(t[e])) ++e;
      const std::string word = t.substr(i, e - i);
      const auto row = lists.find(word);
      size_t b = i;
      while (b > 0 && std::isspace(static_cast<unsigned char>(t[b - 1]))) --b;
      if (row != lists.end() && !MemberAt(t, i)) {
        TUse& use = uses[word];
        use.Named.insert(file);
        const bool stepped = b > 1 && (t.compare(b - 2, 2, "++") == 0 || t.compare(b - 2, 2, "--") == 0);
        if (stepped || WrittenAfter(t, e, row->second)) use.Written.insert(file);
      }
      i = e;
    }
  }
  return uses;
}

bool Covers(const std::string& entry, const std::string& file) {
  return entry == file || file.rfind(entry + "/", 0) == 0;
}

bool CoveredBy(const std::vector<std::string>& entries, const std::string& file) {
  return std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return Covers(e, file); });
}

TEST(CatalogueColumns, NameTheFilesThatWriteAndReadEachVariable) {
  const std::vector<TRow> rows = Rows();
  const std::map<std::string, TUse> uses = Uses(rows);
  std::vector<std::string> faults;
  for (const TRow& r : rows) {
    const std::vector<std::string> writers = Words(r.Writers), readers = Words(r.Readers);
    std::vector<std::string> listed = writers;
    listed.insert(listed.end(), readers.begin(), readers.end());
    const auto found = uses.find(r.Name);
    const TUse use = found == uses.end() ? TUse{} : found->second;
    for (const std::string& f : use.Written)
      if (!CoveredBy(writers, f)) faults.push_back(r.Name + ": " + f + " writes it but is not among the writers");
    for (const std::string& f : use.Named)
      if (!CoveredBy(listed, f)) faults.push_back(r.Name + ": " + f + " uses it but is not listed");
    for (const std::string& e : listed)
      if (std::none_of(use.Named.begin(), use.Named.end(), [&](const std::string& f) { return Covers(e, f); }))
        faults.push_back(r.Name + ": " + e + " is listed but does not name it");
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults in the catalogue's columns (src/state/GameState.h):"
                              << all;
}

// The scanner itself, on the cases it must tell apart.
TEST(CatalogueColumns, TheScannerTellsWritesFromReads) {
  const struct {
    const char* Code;
    bool List, Written;
  } cases[] = {
      {"X = 1;", false, true},          {"X == 1;", false, false},       {"X += d;", false, true},
      {"X++;", false, true},            {"f(X);", false, false},         {"X.push_back(1);", true, true},
      {"X->Gores.erase(i);", true, true}, {"X->Gores.size();", true, false}, {"X[2] = 1;", true, true},
      {"X[2] == 1;", true, false},
  };
  for (const auto& c : cases) {
    const std::string t = CodeOnly(c.Code);
    EXPECT_EQ(WrittenAfter(t, 1, c.List), c.Written) << c.Code;
  }
  const struct {
    const char* Code;
    bool Member;
  } names[] = {
      {"f(X);", false},    {"m->X;", true},   {"seen.X;", true}, {"TMap::X;", true}, {"std::vector<int>::X;", true},
      {"y = ::X;", false}, {"f(::X);", false}};
  for (const auto& n : names) {
    const std::string t = n.Code;
    EXPECT_EQ(MemberAt(t, t.rfind('X')), n.Member) << n.Code;
  }
  EXPECT_EQ(CodeOnly("a // X = 1\nb \"X = 1\" /* X */ c"), "a         \nb \"     \" " + std::string(7, ' ') + " c");
}

} // namespace
