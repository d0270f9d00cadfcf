// A table of the catalogue's variables (name, address, type) and the entity
// fields: the simulator's set, print and dump go through it, and the game
// writes the same dump beside a demo it records. The simulator's script
// parser resolves names here; its runner reads and writes through them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TMultiOb;

enum class TSimType { Int32, UInt32, Int64, Double, Bool };

struct TSimVar {
  const char* Name;
  void* Address;
  TSimType Type;
  bool InDump; // part of the dump, in table order
};

const std::vector<TSimVar>& SimVariables();
const TSimVar* FindSimVariable(const std::string& name);

enum class TSimList { Monsters, Plants, Decos, Gores };

// A name as the script writes it: a catalogue variable ("PlayerX"), a whole
// entity ("Monsters[2]"), a vector field ("Monsters[2].Position") or one
// scalar field ("Monsters[2].Position.X", "Gores[0].Kind").
struct TSimRef {
  enum TWhat { Variable, Entity, Field } What = Variable;
  const TSimVar* Var = nullptr;
  TSimList List = TSimList::Monsters;
  int32_t Index = 0;
  int FieldIndex = -1;  // into the entity field table
  int Component = -1;   // 0..2 for X, Y, Z of a vector field; -1 for all three
  std::string Text;     // the name as written
};

// Entity lists and fields by name, for the simulator's parser: false or -1
// when the name is none of them.
bool FindSimList(const std::string& name, TSimList& out);
int FindSimField(const std::string& name);
bool SimFieldIsVector(int field);
TSimType SimFieldType(int field);

// Whether a reference can be set (whole entities and vectors cannot).
bool SimRefSettable(const TSimRef& ref);

// A value for set, already checked against the reference's type.
struct TSimValue {
  TSimType Type = TSimType::Double;
  int64_t Int = 0;
  double Real = 0;
};
// Reading and writing through a reference. Both throw std::out_of_range with
// a readable message when the entity index is past the end of its list or
// there is no map.
void SetSimRef(const TSimRef& ref, const TSimValue& value);
std::string FormatSimRef(const TSimRef& ref);

// The whole state as one JSON object on one line (no newline).
std::string DumpSimState();
