/*
 * Converts client texts to bool, int and double by handing each to a platform parser. A text the
 * parser refuses throws IFail with the bad-value code and a message that quotes the text, followed
 * by the parser's reason.
 */
#include "soa_common/lexical_cast.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/ifail.hxx"
#include "foundation/logical_text.hxx"
#include "foundation/number_text.hxx"

namespace Velmora::Soa::Common::Xml {

namespace {

// The platform's reader of the kind; a text it refuses throws, saying why.
template <class T, class Text>
T read(const std::string& text, bool (*parse)(Text, T*, const char**)) {
    T value{};
    const char* why = "";
    if (parse(text, &value, &why)) return value;
    // For a text abc refused with reason R, the message reads "abc" R.
    std::string message = "\"" + text + "\" " + why;
    throw IFail(vl::platform::ERR_BAD_VALUE, message.c_str());
}

}  // namespace

template <>
bool lexical_cast<bool, std::string>(const std::string& text) {
    // The Text argument must match the parser's parameter type: a view for the logical parser, a
    // const reference for the number parsers.
    return read<bool, std::string_view>(text, vl::platform::parseLogical);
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
