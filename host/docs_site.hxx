#pragma once
// Tables of the object model a client meets, read from the loaded site:
// classes and their properties, business types, lists of values, rules, the
// organisation and the initial objects.
#include <string>
#include <string_view>

namespace vl::docs {

// A markdown table cell: no line breaks, no column separators.
std::string cell(std::string_view text);

// The markdown of the table `key` names ("classes", "users", ...); false
// when no table has that name.
bool siteTable(std::string_view key, std::string* out);

}  // namespace vl::docs
