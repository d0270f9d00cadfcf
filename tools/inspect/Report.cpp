// TReport's two printings: indented text for reading, JSON with exact numbers
// (the tools' one number rule) for scripts.
#include "inspect/Report.h"

#include <cmath>
#include <cstdio>

#include "common/Numbers.h"
#include "platform/PrintableText.h"

// Each factory sets the tag and, for a single value, the one field that goes with it. The printers
// choose the field by the tag alone, so the two must be set together.
TReport TReport::Bool(bool v) {
  TReport r;
  r.FKind = EKind::Bool;
  r.FBool = v;
  return r;
}

TReport TReport::Int(int64_t v) {
  TReport r;
  r.FKind = EKind::Int;
  r.FInt = v;
  return r;
}

TReport TReport::Real(double v) {
  TReport r;
  r.FKind = EKind::Real;
  r.FReal = v;
  return r;
}

TReport TReport::Str(std::string v) {
  TReport r;
  r.FKind = EKind::String;
  r.FString = std::move(v);
  return r;
}

TReport TReport::Array() {
  TReport r;
  r.FKind = EKind::Array;
  return r;
}

TReport TReport::Object() {
  TReport r;
  r.FKind = EKind::Object;
  return r;
}

TReport TReport::Vector(double x, double y, double z) {
  // Push returns a reference to the temporary array, which lives until the end of the statement;
  // the result is copied from it before then.
  return Array().Push(Real(x)).Push(Real(y)).Push(Real(z));
}

// A key added twice is stored twice: both printings show both members, while Find returns the
// first. The tag stays as it is, so members added to anything but an Object are not printed.
TReport& TReport::Add(std::string key, TReport value) {
  FMembers.emplace_back(std::move(key), std::move(value));
  return *this;
}

TReport& TReport::Push(TReport value) {
  FItems.push_back(std::move(value));
  return *this;
}

// The pointer leads into FMembers, so a later Add to this object may leave it dangling.
const TReport* TReport::Find(const std::string& key) const {
  for (const auto& [k, v] : FMembers)
    if (k == key) return &v;
  return nullptr;
}

namespace {

// A JSON string is UTF-8 with its control characters escaped. A byte that is
// not part of a well-formed character (a name in an old code page, a damaged
// file) is written as the text \xNN, as the messages write it, so that the
// output stays valid JSON and says which byte it was.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // At the end of the string next becomes 0, which lies outside 0x80..0x9f, so a lone last
      // 0xc2 is written as a raw byte.
      const unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
      if (const size_t n = Utf8SequenceAt(s, i); n > 0) {
        out.append(s, i, n);
        i += n;
      } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
        // A C1 control character: well-formed, escaped as JSON escapes controls.
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", next);
        out += buf;
        i += 2;
      } else {
        char buf[8];
        // JSON needs the backslash doubled: byte 0xe9 goes out as \\xe9, which a parser reads back
        // as the four characters \xe9.
        std::snprintf(buf, sizeof buf, "\\\\x%02x", c);
        out += buf;
        ++i;
      }
      // The branches above have already moved i, so the ++i below must be skipped.
      continue;
    }
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 0x20 || c == 0x7f) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    ++i;
  }
  return out + "\"";
}

// The text's short form for reading; JSON carries the exact double by the
// tools' one number rule (FormatReal).
std::string RealText(double v) {
  // The spelling printf gives these values varies between C libraries, so they are handled first.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string Label(const std::string& key) {
  std::string s = key;
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

} // namespace

std::string TReport::Json() const {
  std::string out;
  JsonTo(out, 0);
  return out + "\n";
}

// indent is the column of the line the value opens on. The caller has already written up to that
// point, so the opening bracket gets no padding; children go two columns deeper and the closing
// bracket returns to indent.
void TReport::JsonTo(std::string& out, int indent) const {
  const std::string pad(static_cast<size_t>(indent) + 2, ' ');
  switch (FKind) {
  case EKind::Null: out += "null"; return;
  case EKind::Bool: out += FBool ? "true" : "false"; return;
  case EKind::Int: out += std::to_string(FInt); return;
  case EKind::Real: out += FormatReal(FReal, true); return;
  case EKind::String: out += JsonString(FString); return;
  case EKind::Array: {
    // An array of scalars stays on one line, as [1, 2, 3]; a single nested array or object puts
    // every item on its own line. An empty array keeps scalars true and prints as [].
    bool scalars = true;
    for (const TReport& item : FItems) scalars = scalars && item.IsScalar();
    out += "[";
    for (size_t i = 0; i < FItems.size(); ++i) {
      if (i > 0) out += ",";
      if (scalars) {
        if (i > 0) out += " ";
      } else {
        out += "\n" + pad;
      }
      FItems[i].JsonTo(out, indent + 2);
    }
    if (!scalars && !FItems.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
    out += "]";
    return;
  }
  case EKind::Object:
    out += "{";
    for (size_t i = 0; i < FMembers.size(); ++i) {
      out += i > 0 ? ",\n" : "\n";
      out += pad + JsonString(FMembers[i].first) + ": ";
      FMembers[i].second.JsonTo(out, indent + 2);
    }
    if (!FMembers.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
    out += "}";
    return;
  }
}

std::string TReport::Text() const {
  std::string out;
  if (FKind == EKind::Object)
    TextMembers(out, 0);
  else
    out = Inline() + "\n";
  return out;
}

std::string TReport::Inline() const {
  switch (FKind) {
  case EKind::Null: return "-";
  case EKind::Bool: return FBool ? "yes" : "no";
  case EKind::Int: return std::to_string(FInt);
  case EKind::Real: return RealText(FReal);
  case EKind::String: return PrintableText(FString);
  case EKind::Array: {
    std::string s = "(";
    for (size_t i = 0; i < FItems.size(); ++i) s += (i > 0 ? ", " : "") + FItems[i].Inline();
    return s + ")";
  }
  case EKind::Object: {
    // Members of a nested object are separated by spaces only, so that the
    // commas still mark the members of the line's own entry.
    std::string s;
    for (size_t i = 0; i < FMembers.size(); ++i) {
      const TReport& v = FMembers[i].second;
      s += (i > 0 ? ", " : "") + Label(FMembers[i].first) + " ";
      // Only one level is flattened here: {size: {x: 1, y: 2}, n: 3} gives "size x 1 y 2, n 3". An
      // object nested deeper goes through Inline and gets commas again.
      if (v.FKind == EKind::Object) {
        for (size_t k = 0; k < v.FMembers.size(); ++k)
          s += (k > 0 ? " " : "") + Label(v.FMembers[k].first) + " " + v.FMembers[k].second.Inline();
      } else {
        s += v.Inline();
      }
    }
    return s;
  }
  }
  return "";
}

void TReport::TextMembers(std::string& out, int indent) const {
  const std::string pad(static_cast<size_t>(indent), ' ');
  for (const auto& [key, v] : FMembers) {
    const std::string label = Label(key);
    if (v.IsScalar()) {
      out += pad + label + ": " + v.Inline() + "\n";
    } else if (v.FKind == EKind::Object) {
      out += pad + label + ":\n";
      v.TextMembers(out, indent + 2);
    } else if (v.FItems.empty()) {
      // v can only be an array here. This test must precede the loop below, since with no items
      // both flags would stay true and the label would be printed as the heading of an empty list.
      out += pad + label + ": none\n";
    } else {
      bool scalars = true, strings = true;
      for (const TReport& item : v.FItems) {
        scalars = scalars && item.IsScalar();
        strings = strings && item.FKind == EKind::String;
      }
      // Strings are scalars too, so they are tested first: a list of strings gets one line per
      // string, while numbers or a mix go on one line as (1, 2, 3).
      if (strings) {
        out += pad + label + ":\n";
        for (const TReport& item : v.FItems) out += pad + "  - " + PrintableText(item.FString) + "\n";
      } else if (scalars) {
        out += pad + label + ": " + v.Inline() + "\n";
      } else {
        out += pad + label + " (" + std::to_string(v.FItems.size()) + "):\n";
        for (size_t i = 0; i < v.FItems.size(); ++i)
          out += pad + "  [" + std::to_string(i) + "] " + v.FItems[i].Inline() + "\n";
      }
    }
  }
}
