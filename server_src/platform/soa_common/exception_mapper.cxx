/*
 * Turns an exception into XML reply text. writeSoaException writes the exception's element with
 * its namespace and message. For a service exception it also writes one errorValue child for each
 * error. serviceFailure builds a one-error service exception and returns the text
 * writeSoaException writes for it.
 */
#include "soa_common/exception_mapper.hxx"

#include "soa_common/xml.hxx"

#include <sstream>

namespace Velmora::Soa::Common::Exceptions {

void ExceptionMapper::writeSoaException(Velmora::Schemas::Soa::_2006_03::Exceptions::SoaException& e,
                                        std::ostream& out) {
    Xml::XmlStream xml;
    xml.startElement(e.getLocalName());
    xml.attribute("xmlns", e.getNamespace());
    xml.attribute("message", e.getMessage());
    // Only a service exception carries a list of errors; any other SoaException is written with
    // its message alone.
    if (auto* se = dynamic_cast<Velmora::Schemas::Soa::_2006_03::Exceptions::ServiceException*>(&e)) {
        for (const auto& error : se->getErrors()) {
            xml.startElement("errorValue");
            xml.attribute("message", error.message);
            xml.attribute("code", std::to_string(error.code));
            xml.attribute("level", std::to_string(error.level));
            xml.endElement();
        }
    }
    xml.endElement();
    out << xml.str();
}

std::string ExceptionMapper::serviceFailure(int code, const std::string& message) {
    Velmora::Schemas::Soa::_2006_03::Exceptions::ServiceException failure(message);
    failure.addError({code, 3, message});
    std::ostringstream out;
    writeSoaException(failure, out);
    return out.str();
}

}  // namespace Velmora::Soa::Common::Exceptions
