/*
 * Builds a sample XML document from a type's field description, recursing into nested types.
 * Scalar fields become attributes, and a repeated scalar becomes one child carrying a value
 * attribute. An element with no children closes itself.
 */
#include "soa_framework/wire/field_description.hxx"

namespace vl::wire {

namespace {

void sample(std::string& out, const std::string& name, DescribeFields describe, int depth) {
    out += "<" + name;
    std::string children;
    for (const FieldDescription& f : describe()) {
        const std::string field = xmlName(f.token);
        // Strings and every other type besides int and bool get "1.5".
        const std::string value = f.valueType == "int" ? "1" : f.valueType == "bool" ? "true" : "1.5";
        if (f.isAttribute()) {
            out += " " + field + "=\"" + value + "\"";
        } else if (!f.fields) {
            children += "<" + field + " value=\"" + value + "\"/>";
        } else if (depth < 8) {
            sample(children, field, f.fields, depth + 1);
        }
    }
    out += children.empty() ? "/>" : ">" + children + "</" + name + ">";
}

}  // namespace

std::string sampleDocument(const std::string& name, DescribeFields describe) {
    std::string out;
    sample(out, name, describe, 0);
    return out;
}

}  // namespace vl::wire
