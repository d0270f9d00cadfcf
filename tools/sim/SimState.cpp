// The simulator's reading of names and values: a script's name resolved to a
// reference into the state table, a value checked against its type, with the
// tools' one rule for numbers.
#include "sim/SimState.h"

#include <cstring>
#include <limits>

#include "common/Numbers.h"

// Both functions report failure by returning false with a message in error, and both reset out
// first, so out means nothing after a failure. A name is tried whole against the variable table
// and only then taken apart as LIST[INDEX], with an optional field and an optional component. The
// reference that comes out decides, through its variable or field, which type ParseSimValue reads
// a text as.
bool ParseSimRef(const std::string& name, TSimRef& out, std::string& error) {
  out = TSimRef();
  out.Text = name;
  if (const TSimVar* v = FindSimVariable(name)) {
    out.What = TSimRef::Variable;
    out.Var = v;
    return true;
  }
  size_t bracket = name.find('[');
  TSimList list = TSimList::Monsters;
  if (bracket == std::string::npos || !FindSimList(name.substr(0, bracket), list)) {
    error = "unknown name '" + name + "'";
    return false;
  }
  size_t close = name.find(']', bracket);
  int64_t index = 0;
  // The first test guards the substr: close was searched for from the bracket on, so once found
  // the length cannot wrap. The upper limit keeps the narrowing to int32_t below exact.
  if (close == std::string::npos || !ParseWhole(name.substr(bracket + 1, close - bracket - 1), index) ||
      index < 0 || index > std::numeric_limits<int32_t>::max()) {
    error = "bad entity index in '" + name + "'";
    return false;
  }
  out.List = list;
  out.Index = static_cast<int32_t>(index);
  std::string rest = name.substr(close + 1);
  if (rest.empty()) {
    out.What = TSimRef::Entity;
    return true;
  }
  if (rest[0] != '.') {
    error = "unknown name '" + name + "'";
    return false;
  }
  // For a rest of ".F.X" the leading dot goes, and the split at the next one leaves "F" to look up
  // and "X" as the component.
  rest.erase(0, 1);
  std::string component;
  if (size_t dot = rest.find('.'); dot != std::string::npos) {
    component = rest.substr(dot + 1);
    rest.erase(dot);
  }
  out.FieldIndex = FindSimField(rest);
  if (out.FieldIndex < 0) {
    error = "unknown entity field '" + rest + "' in '" + name + "'";
    return false;
  }
  out.What = TSimRef::Field;
  if (!component.empty()) {
    if (!SimFieldIsVector(out.FieldIndex) || component.size() != 1 || !std::strchr("XYZ", component[0])) {
      error = "unknown entity field '" + rest + "." + component + "' in '" + name + "'";
      return false;
    }
    // X, Y and Z become 0, 1 and 2.
    out.Component = component[0] - 'X';
  }
  return true;
}

bool ParseSimValue(const TSimRef& ref, const std::string& text, TSimValue& out, std::string& error) {
  // The reference must be a variable or a field: ParseSimRef sets no FieldIndex for a whole
  // entity.
  TSimType type = ref.What == TSimRef::Variable ? ref.Var->Type : SimFieldType(ref.FieldIndex);
  out = TSimValue();
  out.Type = type;
  int64_t lo = 0, hi = 0;
  switch (type) {
  case TSimType::Double:
    if (ParseReal(text, out.Real)) return true;
    error = "bad number '" + text + "' for " + ref.Text;
    return false;
  case TSimType::Bool:
    if (text == "1" || text == "true") out.Int = 1;
    else if (text == "0" || text == "false") out.Int = 0;
    else {
      error = "bad value '" + text + "' for " + ref.Text + " (0, 1, true or false)";
      return false;
    }
    return true;
  case TSimType::Int32:
    lo = std::numeric_limits<int32_t>::min();
    hi = std::numeric_limits<int32_t>::max();
    break;
  case TSimType::UInt32:
    lo = 0;
    hi = std::numeric_limits<uint32_t>::max();
    break;
  case TSimType::Int64:
    lo = std::numeric_limits<int64_t>::min();
    hi = std::numeric_limits<int64_t>::max();
    break;
  }
  // The integer types share this check, the switch having set only their limits: 4294967295 passes
  // for UInt32 but is refused for Int32.
  if (!ParseWhole(text, out.Int) || out.Int < lo || out.Int > hi) {
    error = "bad number '" + text + "' for " + ref.Text + " (a whole number from " +
            std::to_string(lo) + " to " + std::to_string(hi) + ")";
    return false;
  }
  return true;
}

