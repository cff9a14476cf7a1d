// The values mapping that each read of a window returns, and the helpers to read it.
#pragma once

#include <any>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace toolkit {

// Text of a field, state of a radio button or check box, selected rows of a
// table (0-based, top row first), or the value a long operation posted.
using Value = std::variant<std::string, bool, std::vector<int>, std::any>;
using Values = std::map<std::string, Value, std::less<>>;

inline const Value& value_at(const Values& values, std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) throw std::out_of_range("no element keyed " + std::string(key));
  return it->second;
}

// A control counts as chosen only when its value is the boolean true.
inline bool is_chosen(const Values& values, std::string_view key) {
  const bool* b = std::get_if<bool>(&value_at(values, key));
  return b != nullptr && *b;
}

inline const std::string& text_of(const Values& values, std::string_view key) {
  return std::get<std::string>(value_at(values, key));
}

inline const std::vector<int>& selection_of(const Values& values, std::string_view key) {
  return std::get<std::vector<int>>(value_at(values, key));
}

}  // namespace toolkit
