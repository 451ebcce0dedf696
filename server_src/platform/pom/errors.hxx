#pragma once
// Storing a failure: the code, with a text that names the value, the rule and the object.
#include "pom/objects.hxx"

#include <cstddef>
#include <string>
#include <string_view>

namespace vl::platform::store {

// Stores (severity 3) and returns the code.
int fail(int code, const std::string& text = std::string());
// The same with the code's own text followed by ": detail" (the code's text
// alone when the detail is empty).
int failAbout(int code, const std::string& detail);
// Refusals whose text says what was wrong and the rule it met, so that a
// client reading the message needs no second request to learn why.
// ERR_STRING_TOO_LONG: "object_name is 129 bytes; at most 128".
int failTooLong(std::string_view property, std::size_t bytes, int max);
// ERR_ARRAY_TOO_LONG: "check_values has 5 values; at most 4".
int failTooMany(std::string_view property, std::size_t count, int max);
// ERR_WRONG_REFERENCE_CLASS: "reviewer must name a User, not an Item".
int failReferenceClass(std::string_view property, std::string_view wanted, const Object& given);
// ERR_NO_ACCESS naming who was refused what on which object (privilege as
// AM_check_privilege names it: "WRITE", "DELETE", "CHANGE_OWNER").
int failNoAccess(const Object& o, std::string_view privilege = "WRITE");
// The text of that refusal: "Bob (bob) may not change Manual (QX2...)", or
// "Manual (QX2...) is read-only".
std::string refusalText(const Object& o, std::string_view privilege);
// The same refusal of an object a call reaches beside the one it names, with
// its owner, so the client learns whose it is: "Bob (bob) may not delete
// HND-1/A;1-Hinge (QAb...), owned by Alice (alice)".
int failNoAccessOwned(const Object& o, std::string_view privilege);
// ERR_READ_ONLY_OBJECT naming the object: "Archive (QX2...) is read-only".
int failReadOnly(const Object& o);
// A refusal with advice on what to do first: "text; advice", made so that
// extendRefusal puts what it adds between the two.
int failAdvised(int code, const std::string& text, const char* advice);
// The refusal `code` just stored, with `more` after what it says of the
// object and before its advice, if any, for a caller that knows why the
// object was asked at all ("..., which goes with 000100-Widget (QAb...) as
// its master form; check it in ... first").
int extendRefusal(int code, const std::string& more);
// How a message names an object: its object_string and uid, or its class and
// uid when it shows nothing else ("PSOccurrence QXy...").
std::string labelOf(const Object& o);
// How a message names what refers to an object: its class, its label and
// the property through which it refers ("PSOccurrence QXy... through its
// parent_rev"); with `saved`, the property whose saved value of an unsaved
// change names it ("... through the saved value of its contents").
std::string referencerText(const Object& holder, tag_t target, bool saved = false);
// ERR_REFERENCED naming the object and what refers to it, followed by `why`
// when given: "BRK-0200/B;1-Bracket (QAb...) is referenced by PSOccurrence
// QXy... through its parent_rev".
int failReferenced(const Object& target, const Object& holder, std::string_view why = {});
// A noun with its indefinite article: "a User", "an Item".
std::string withArticle(std::string_view noun);

}  // namespace vl::platform::store
