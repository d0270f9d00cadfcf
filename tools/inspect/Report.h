// TReport: the inspector's findings as an ordered tree of values, built once
// and printed either as readable text or as JSON, so that both forms always
// carry the same facts. Used by the inspector only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TReport {
public:
  enum class EKind { Null, Bool, Int, Real, String, Array, Object };

  TReport() = default;
  static TReport Bool(bool v);
  static TReport Int(int64_t v);
  static TReport Real(double v);
  static TReport Str(std::string v);
  static TReport Array();
  static TReport Object();
  static TReport Vector(double x, double y, double z);

  // Object members keep the order they were added in.
  TReport& Add(std::string key, TReport value);
  // Appends to an array.
  TReport& Push(TReport value);

  EKind Kind() const { return FKind; }
  size_t Size() const { return FKind == EKind::Object ? FMembers.size() : FItems.size(); }
  // The member of an object, or nullptr.
  const TReport* Find(const std::string& key) const;
  const std::vector<TReport>& Items() const { return FItems; }
  const std::string& StringValue() const { return FString; }
  int64_t IntValue() const { return FInt; }

  // Pretty JSON; a real that is not finite becomes null.
  std::string Json() const;
  // Indented text: one line per member; arrays of objects one line per entry.
  std::string Text() const;

private:
  void JsonTo(std::string& out, int indent) const;
  void TextMembers(std::string& out, int indent) const;
  std::string Inline() const;
  bool IsScalar() const { return FKind != EKind::Array && FKind != EKind::Object; }

  EKind FKind = EKind::Null;
  bool FBool = false;
  int64_t FInt = 0;
  double FReal = 0;
  std::string FString;
  std::vector<TReport> FItems;
  std::vector<std::pair<std::string, TReport>> FMembers;
};
