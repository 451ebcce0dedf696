#pragma once
#include "soa_framework/wire/exceptions.hxx"

#include <ostream>
#include <string>

namespace Velmora::Soa::Common::Exceptions {

// Writes an exception as the reply document:
//   <ServiceException xmlns="..." message="..."><errorValue message=".." code=".." level=".."/></ServiceException>
class ExceptionMapper {
public:
    static void writeSoaException(Velmora::Schemas::Soa::_2006_03::Exceptions::SoaException& e, std::ostream& out);
    // The reply to a request refused with one error (level 3): a service
    // exception whose message is that error's.
    static std::string serviceFailure(int code, const std::string& message);
};

}  // namespace Velmora::Soa::Common::Exceptions
