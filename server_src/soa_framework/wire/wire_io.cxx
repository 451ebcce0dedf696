/*
 * Converts between attribute text and the scalar field types, and reports malformed input. Each
 * fromText either stores a value or throws a DomException through fail, whose message leads with
 * the node's line and element name. The toText overloads return a reference into the caller's
 * buffer, or a static string for bool, so the result holds only until that buffer is reused.
 */
#include "soa_framework/wire/wire_io.hxx"

#include "foundation/number_text.hxx"

#include <charconv>

namespace vl::wire {

std::string xmlName(std::string_view fieldToken) {
    std::string name(fieldToken);
    // Only an ASCII capital first letter is lowered: ClientId gives clientId, and URL gives uRL.
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

void fail(const XMLNode& node, const std::string& what) {
    throw Velmora::Soa::Common::Exceptions::DomException("line " + std::to_string(node.line()) + ": <" +
                                                         node.name() + ">: " + what);
}

void fromText(const XMLNode&, std::string_view, const std::string& text, std::string& out) { out = text; }

void fromText(const XMLNode& node, std::string_view name, const std::string& text, int& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign, so one is skipped here: "+42" reads as 42.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    // Rejects trailing text such as "12x", values outside int, and empty text.
    if (ec != std::errc() || end != last || text.empty())
        fail(node, "attribute '" + std::string(name) + "' is not an integer: \"" + text + "\"");
}

void fromText(const XMLNode& node, std::string_view name, const std::string& text, bool& out) {
    // Also accepts "1" and "0"; any other spelling, "True" included, fails.
    if (text == "true" || text == "1")
        out = true;
    else if (text == "false" || text == "0")
        out = false;
    else
        fail(node, "attribute '" + std::string(name) + "' is not a flag (true or false): \"" + text + "\"");
}

// A decimal reads as a property's does: whole, finite, subnormals too.
void fromText(const XMLNode& node, std::string_view name, const std::string& text, double& out) {
    const char* why = nullptr;
    if (!vl::platform::parseFiniteDecimal(text, &out, &why))
        fail(node, "attribute '" + std::string(name) + "': \"" + text + "\" " + why);
}

const std::string& toText(int v, std::string& buffer) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    (void)ec;
    buffer.assign(digits, end);
    return buffer;
}

const std::string& toText(bool v, std::string&) {
    static const std::string yes = "true", no = "false";
    return v ? yes : no;
}

const std::string& toText(double v, std::string& buffer) {
    buffer = vl::platform::decimalText(v);
    return buffer;
}

}  // namespace vl::wire
