// The variable and entity-field tables behind the state dump and the
// simulator's set and print.
#include "state/StateTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "state/GameState.h"
#include "platform/NumberText.h"

namespace {

// The general template has no body, so a catalogue row whose type has no specialization below does
// not build. A new scalar type needs one here, a TSimType value and a case in FormatValue and
// SetSimRef.
template <class T> constexpr TSimType SimTypeOf();
template <> constexpr TSimType SimTypeOf<int32_t>() { return TSimType::Int32; }
template <> constexpr TSimType SimTypeOf<uint32_t>() { return TSimType::UInt32; }
template <> constexpr TSimType SimTypeOf<int64_t>() { return TSimType::Int64; }
template <> constexpr TSimType SimTypeOf<double>() { return TSimType::Double; }
template <> constexpr TSimType SimTypeOf<bool>() { return TSimType::Bool; }

// Every scalar of the catalogue, made from its list: those with a place in
// the dump first, in the order of their places, then the rest in catalogue
// order. The dump prints the first group.
std::vector<TSimVar> MakeVariables() {
  struct TRow {
    TSimVar Var;
    int Dump;
  };
  std::vector<TRow> rows = {
#define VRESK_SIM_ROW(Type, Name, Start, Dump, Meaning, Writers, Readers) \
  {{#Name, &Name, SimTypeOf<Type>(), (Dump) > 0}, Dump},
      VRESK_STATE_SCALARS(VRESK_SIM_ROW)
#undef VRESK_SIM_ROW
  };
  // Dump places start at 1, and 0 means none, so a plain comparison of the numbers would put the
  // undumped rows first. Rows with places 0, 1, 8, 6 come out as 1, 6, 8, 0. The sort must be
  // stable: two rows with 0 compare as equal and keep their catalogue order only through that.
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
    return (a.Dump > 0 && b.Dump > 0) ? a.Dump < b.Dump : a.Dump > 0 && b.Dump == 0;
  });
  std::vector<TSimVar> out;
  for (const TRow& r : rows) out.push_back(r.Var);
  return out;
}
// Built before main runs. It takes only the addresses of the variables, not their values, so it
// does not matter whether GameState.cpp has initialized them yet. The addresses stay good through
// a reset, which assigns in place.
const std::vector<TSimVar> Variables = MakeVariables();

// Entity fields. Scalars are reached by a member pointer, vectors by one.
struct TField {
  const char* Name;
  TSimType Type;
  // Each row sets exactly one of these three pointers. FormatField and SetSimRef test Int, then
  // Flag, and otherwise use Vector unchecked. The rows fill them by position, hence the nullptr
  // fillers.
  int32_t TMultiOb::*Int = nullptr;
  bool TMultiOb::*Flag = nullptr;
  TGLVectord3 TMultiOb::*Vector = nullptr;
  // False keeps the field out of EntityJson only; it can still be set and printed by name.
  bool InDump = true;
};

// The row order is the order of the keys in an entity's JSON, and a row's position is the
// FieldIndex that references carry. Vector rows give the type of one component.
const TField Fields[] = {
    {"Kind", TSimType::Int32, &TMultiOb::Kind},
    {"State", TSimType::Int32, &TMultiOb::State},
    {"Frame", TSimType::Int32, &TMultiOb::Frame},
    {"AnimStart", TSimType::Int32, &TMultiOb::AnimStart},
    {"Health", TSimType::Int32, &TMultiOb::Health},
    {"Falling", TSimType::Bool, nullptr, &TMultiOb::Falling},
    {"FloorIndex", TSimType::Int32, &TMultiOb::FloorIndex},
    {"Position", TSimType::Double, nullptr, nullptr, &TMultiOb::Position},
    {"Rotation", TSimType::Double, nullptr, nullptr, &TMultiOb::Rotation},
    {"Scale", TSimType::Double, nullptr, nullptr, &TMultiOb::Scale, false},
    {"AnimLength", TSimType::Int32, &TMultiOb::AnimLength, nullptr, nullptr, false},
    {"FallStart", TSimType::Int32, &TMultiOb::FallStart, nullptr, nullptr, false},
};
constexpr int FieldCount = static_cast<int>(sizeof(Fields) / sizeof(Fields[0]));

struct TListName {
  const char* Name;
  TSimList List;
};
// DumpSimState writes the lists in this order.
const TListName Lists[] = {
    {"Monsters", TSimList::Monsters},
    {"Plants", TSimList::Plants},
    {"Decos", TSimList::Decos},
    {"Gores", TSimList::Gores},
};

const char* ListName(TSimList list) {
  for (const TListName& l : Lists)
    if (l.List == list) return l.Name;
  return "?";
}

// Dereferences GameMap, so callers check first that a map is loaded. Gores is returned after the
// switch, which gives every path a result.
std::vector<std::unique_ptr<TMultiOb>>& ListOf(TSimList list) {
  switch (list) {
  case TSimList::Monsters: return GameMap->Monsters;
  case TSimList::Plants: return GameMap->Plants;
  case TSimList::Decos: return GameMap->Decos;
  case TSimList::Gores: break;
  }
  return GameMap->Gores;
}

// Every access to an entity through a reference passes this check. Index 3 in a list of three
// throws, with the name as written and the list's size in the message.
TMultiOb& EntityOf(const TSimRef& ref) {
  if (!GameMap) throw std::out_of_range(ref.Text + ": no map is loaded");
  auto& list = ListOf(ref.List);
  if (ref.Index < 0 || static_cast<size_t>(ref.Index) >= list.size())
    throw std::out_of_range(ref.Text + ": no such entity (" + ListName(ref.List) + " has " +
                            std::to_string(list.size()) + ")");
  return *list[static_cast<size_t>(ref.Index)];
}

// Takes 0 to 2. Anything but 0 and 1 selects Z, so the -1 of a whole vector must not get here;
// SimRefSettable rules it out.
double& Component(TGLVectord3& v, int c) { return c == 0 ? v.X : c == 1 ? v.Y : v.Z; }

// The cast trusts type to be the variable's real one, which holds because MakeVariables derives
// both from the same row. Only doubles heed quoted.
std::string FormatValue(const void* address, TSimType type, bool quoted) {
  switch (type) {
  case TSimType::Int32: return std::to_string(*static_cast<const int32_t*>(address));
  case TSimType::UInt32: return std::to_string(*static_cast<const uint32_t*>(address));
  case TSimType::Int64: return std::to_string(*static_cast<const int64_t*>(address));
  case TSimType::Bool: return *static_cast<const bool*>(address) ? "true" : "false";
  case TSimType::Double: break;
  }
  return FormatReal(*static_cast<const double*>(address), quoted);
}

std::string FormatVector(const TGLVectord3& v, bool quoted) {
  return "[" + FormatReal(v.X, quoted) + "," + FormatReal(v.Y, quoted) + "," + FormatReal(v.Z, quoted) + "]";
}

// A negative component asks for the whole vector; number and flag fields ignore it.
std::string FormatField(const TMultiOb& m, const TField& f, int component, bool quoted) {
  if (f.Int) return std::to_string(m.*f.Int);
  if (f.Flag) return (m.*f.Flag) ? "true" : "false";
  const TGLVectord3& v = m.*f.Vector;
  if (component < 0) return FormatVector(v, quoted);
  return FormatReal(component == 0 ? v.X : component == 1 ? v.Y : v.Z, quoted);
}

std::string EntityJson(const TMultiOb& m) {
  std::string s = "{";
  bool first = true;
  for (const TField& f : Fields) {
    if (!f.InDump) continue;
    if (!first) s += ",";
    first = false;
    s += "\"";
    s += f.Name;
    s += "\":";
    s += FormatField(m, f, -1, true);
  }
  return s + "}";
}

} // namespace

const std::vector<TSimVar>& SimVariables() { return Variables; }

// The pointer leads into the constant table, so it stays valid while the program runs and can be
// kept in a TSimRef.
const TSimVar* FindSimVariable(const std::string& name) {
  for (const TSimVar& v : Variables)
    if (name == v.Name) return &v;
  return nullptr;
}

// Leaves out untouched when the name is unknown.
bool FindSimList(const std::string& name, TSimList& out) {
  for (const TListName& l : Lists)
    if (name == l.Name) {
      out = l.List;
      return true;
    }
  return false;
}

int FindSimField(const std::string& name) {
  for (int i = 0; i < FieldCount; ++i)
    if (name == Fields[i].Name) return i;
  return -1;
}

// Indexes the table unchecked: a -1 from FindSimField has to be caught before this call, as with
// SimFieldType.
bool SimFieldIsVector(int field) { return Fields[field].Vector != nullptr; }

TSimType SimFieldType(int field) { return Fields[field].Type; }

// Position.X has component 0 and can be set; Position alone has -1 and cannot, while Kind can,
// having no vector.
bool SimRefSettable(const TSimRef& ref) {
  if (ref.What == TSimRef::Variable) return true;
  if (ref.What == TSimRef::Entity) return false;
  return !Fields[ref.FieldIndex].Vector || ref.Component >= 0;
}

// Expects a reference that SimRefSettable accepts: a whole entity would bring a FieldIndex of -1.
// Integers and flags are taken from value.Int, doubles from value.Real; value.Type is not
// consulted.
void SetSimRef(const TSimRef& ref, const TSimValue& value) {
  if (ref.What == TSimRef::Variable) {
    void* a = ref.Var->Address;
    switch (ref.Var->Type) {
    case TSimType::Int32: *static_cast<int32_t*>(a) = static_cast<int32_t>(value.Int); break;
    case TSimType::UInt32: *static_cast<uint32_t*>(a) = static_cast<uint32_t>(value.Int); break;
    case TSimType::Int64: *static_cast<int64_t*>(a) = value.Int; break;
    case TSimType::Bool: *static_cast<bool*>(a) = value.Int != 0; break;
    case TSimType::Double: *static_cast<double*>(a) = value.Real; break;
    }
    return;
  }
  TMultiOb& m = EntityOf(ref);
  const TField& f = Fields[ref.FieldIndex];
  if (f.Int) m.*f.Int = static_cast<int32_t>(value.Int);
  else if (f.Flag) m.*f.Flag = value.Int != 0;
  else Component(m.*f.Vector, ref.Component) = value.Real;
}

std::string FormatSimRef(const TSimRef& ref) {
  if (ref.What == TSimRef::Variable) return FormatValue(ref.Var->Address, ref.Var->Type, false);
  const TMultiOb& m = EntityOf(ref);
  if (ref.What == TSimRef::Entity) return EntityJson(m);
  // A whole vector is formatted as in the dump, a single component like a plain variable.
  return FormatField(m, Fields[ref.FieldIndex], ref.Component, ref.Component < 0);
}

std::string DumpSimState() {
  std::string s = "{";
  bool first = true;
  for (const TSimVar& v : Variables) {
    if (!v.InDump) continue;
    if (!first) s += ",";
    first = false;
    s += "\"";
    s += v.Name;
    s += "\":";
    s += FormatValue(v.Address, v.Type, true);
  }
  for (const TListName& l : Lists) {
    // The comma needs no test because the catalogue always puts variables before the lists.
    s += ",\"";
    s += l.Name;
    s += "\":[";
    // Without a map each list is still written, as an empty array, so the keys are the same in
    // every dump.
    if (GameMap) {
      bool firstEntity = true;
      for (const auto& m : ListOf(l.List)) {
        if (!firstEntity) s += ",";
        firstEntity = false;
        s += EntityJson(*m);
      }
    }
    s += "]";
  }
  return s + "}";
}
