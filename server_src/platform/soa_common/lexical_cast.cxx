#include "soa_common/lexical_cast.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/ifail.hxx"
#include "foundation/number_text.hxx"

#include <algorithm>
#include <cctype>

namespace Velmora::Soa::Common::Xml {

namespace {

// The platform's reader of the kind; a text it refuses throws, saying why.
template <class T, class Text>
T read(const std::string& text, bool (*parse)(Text, T*, const char**)) {
    T value{};
    const char* why = "";
    if (parse(text, &value, &why)) return value;
    std::string message = "\"" + text + "\" " + why;
    throw IFail(vl::platform::ERR_BAD_VALUE, message.c_str());
}

}  // namespace

template <>
bool lexical_cast<bool, std::string>(const std::string& text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true" || lower == "1") return true;
    if (lower == "false" || lower == "0") return false;
    std::string message = "\"" + text + "\" is not a logical value (true or false)";
    throw IFail(vl::platform::ERR_BAD_VALUE, message.c_str());
}

template <>
int lexical_cast<int, std::string>(const std::string& text) {
    return read<int, const std::string&>(text, vl::platform::parseWholeNumber);
}

template <>
double lexical_cast<double, std::string>(const std::string& text) {
    return read<double, const std::string&>(text, vl::platform::parseFiniteDecimal);
}

}  // namespace Velmora::Soa::Common::Xml
