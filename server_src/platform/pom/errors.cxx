// Storing failures, with texts that name the value, the rule and the object.
#include "pom/errors.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/display_names.hxx"
#include "pom/identity.hxx"
#include "pom/referencers.hxx"
#include "pom/values.hxx"

#include <cctype>

namespace vl::platform::store {

int fail(int code, const std::string& text) {
    // An empty text is stored as no text at all rather than as an empty string.
    return ERROR_store(3, code, text.empty() ? nullptr : text.c_str());
}

int failAbout(int code, const std::string& detail) { return ERROR_store_about(3, code, detail); }

namespace {
// Its shown name and uid, or the uid alone when it shows nothing else.
std::string shownLabel(const Object& o) {
    // For example, this gives "Manual (QX2...)", or just the uid when the shown name is empty or
    // is the uid itself.
    const std::string shown = displayString(o.tag);
    const std::string uid = o.uid.str();
    if (shown.empty() || shown == uid) return uid;
    return shown + " (" + uid + ")";
}
}  // namespace

std::string labelOf(const Object& o) {
    std::string label = shownLabel(o);
    // A bare uid says nothing of what the object is; its class does.
    if (label == o.uid.str()) label = o.cls->name + " " + label;
    return label;
}

std::string referencerText(const Object& holder, tag_t target, bool saved) {
    std::string text = holder.cls->name + " " + shownLabel(holder);
    // With no referring attribute found, the text ends at the label.
    const AttrDef* a = saved ? savedReferringAttribute(holder, target) : referringAttribute(holder, target);
    if (a) text += (saved ? " through the saved value of its " : " through its ") + a->name;
    return text;
}

int failReferenced(const Object& target, const Object& holder, std::string_view why) {
    // `why` is appended with no separator, so the caller supplies any leading space or
    // punctuation.
    return fail(ERR_REFERENCED,
                labelOf(target) + " is referenced by " + referencerText(holder, target.tag) + std::string(why));
}

std::string withArticle(std::string_view noun) {
    // An empty noun is treated as starting with a consonant, giving "a ".
    const char c = noun.empty() ? 'x' : static_cast<char>(std::tolower(static_cast<unsigned char>(noun[0])));
    // 'y' counts as a consonant.
    bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o';
    // "an Update", but "a User", "a UnitOfMeasure": u sounds as "you" before
    // s, t and "ni".
    if (c == 'u') vowel = !(noun.substr(1, 1) == "s" || noun.substr(1, 1) == "t" || noun.substr(1, 2) == "ni");
    return std::string(vowel ? "an " : "a ") + std::string(noun);
}

int failTooLong(std::string_view property, std::size_t bytes, int max) {
    return fail(ERR_STRING_TOO_LONG, std::string(property) + " is " + std::to_string(bytes) + " bytes; at most " +
                                         std::to_string(max));
}

int failTooMany(std::string_view property, std::size_t count, int max) {
    return fail(ERR_ARRAY_TOO_LONG, std::string(property) + " has " + std::to_string(count) + " values; at most " +
                                        std::to_string(max));
}

int failReferenceClass(std::string_view property, std::string_view wanted, const Object& given) {
    return fail(ERR_WRONG_REFERENCE_CLASS,
                std::string(property) + " must name " + withArticle(wanted) + ", not " + withArticle(given.cls->name));
}

std::string refusalText(const Object& o, std::string_view privilege) {
    // Read-only is checked before anything else, so its text names no user or privilege.
    if (o.readOnly) return labelOf(o) + " is read-only";
    // "WRITE" and any unknown privilege read as " change ".
    const char* doing = privilege == "DELETE"         ? " delete "
                        : privilege == "CHANGE_OWNER" ? " change the owner of "
                        : privilege == "READ"         ? " read "
                                                      : " change ";
    // A user shows as name and id ("Bob (bob)"): enough to tell who it was.
    const tag_t user = currentUser();
    // A current user of 0 means there is no session, so the text speaks of nobody.
    if (!user) return std::string("nobody may") + doing + labelOf(o) + " without a session";
    return displayString(user) + " may not" + doing + labelOf(o);
}

int failNoAccess(const Object& o, std::string_view privilege) {
    return fail(ERR_NO_ACCESS, refusalText(o, privilege));
}

int failNoAccessOwned(const Object& o, std::string_view privilege) {
    std::string text = refusalText(o, privilege);
    // Read-only objects are given -1 so they skip the owner lookup, just as a class without
    // owning_user does, which shows up as a negative index. An empty owner tag adds nothing
    // either.
    const int owner = o.readOnly ? -1 : o.cls->attr("owning_user");
    if (owner >= 0)
        if (const tag_t user = getTag(o, "owning_user")) text += ", owned by " + displayString(user);
    return fail(ERR_NO_ACCESS, text);
}

int failReadOnly(const Object& o) { return fail(ERR_READ_ONLY_OBJECT, labelOf(o) + " is read-only"); }

int failAdvised(int code, const std::string& text, const char* advice) {
    return ERROR_store_advised(3, code, text.c_str(), advice);
}

int extendRefusal(int code, const std::string& more) {
    // The code passed in is returned as it is; what it extends is whatever was stored last.
    ERROR_store_extend_last(code, more.c_str());
    return code;
}

}  // namespace vl::platform::store
