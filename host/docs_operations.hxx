#pragma once
// The operations as the documentation presents them: per service, in the
// order of the start-up registration, each operation with its request type,
// its reply's root element and its reply type. soa-docs checks this table
// against the registered services, and every example's request and reply
// against its entry, so a wrong line here fails the docs' tests.
#include "soa_common/xml.hxx"
#include "soa_framework/wire/field_description.hxx"

#include <string_view>
#include <vector>

namespace vl::docs {

struct Operation {
    std::string_view service, name;
    std::string_view requestType, replyRoot, replyType;
    vl::wire::DescribeFields request, reply;
    // Parse a document's root element as the request or reply type; a
    // DomException when it does not fit.
    void (*parseRequest)(const Velmora::Soa::Common::Xml::XMLNode&);
    void (*parseReply)(const Velmora::Soa::Common::Xml::XMLNode&);
};

const std::vector<Operation>& operations();
const Operation* findOperation(std::string_view service, std::string_view name);

// The shared types the trees name instead of spelling them out.
vl::wire::DescribeFields sharedType(std::string_view name);

}  // namespace vl::docs
