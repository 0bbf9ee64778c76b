// Text form files: "object Name: TClass", properties, nested objects, "end".
#pragma once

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

// False with Error ("line 12: ...") when the text is not a well-formed form.
bool ParseDfmText(const std::string &Text, TDfmObject &Root, std::string &Error);

} // namespace ide
