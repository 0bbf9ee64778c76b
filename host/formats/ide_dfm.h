// Text form files: "object Name: TClass", properties, nested objects, "end".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ide {

struct TDfmObject {
  std::string Name;
  std::string ClassName;
  // Each property's value as written, continuation lines joined by spaces.
  std::vector<std::pair<std::string, std::string>> Properties;
  std::vector<TDfmObject> Children;

  // The value of a property, or Default.
  std::string Property(const std::string &Key, const std::string &Default = {}) const;
};

// The characters of a string value as written: quoted runs ('it''s') and
// character codes (#13, #$0A) side by side, parts joined by '+'. None when the
// value is not a string of that form.
std::optional<std::string> DfmStringValue(const std::string &Value);

// False with Error ("line 12: ...") when the text is not a well-formed form.
bool ParseDfmText(const std::string &Text, TDfmObject &Root, std::string &Error);

} // namespace ide
