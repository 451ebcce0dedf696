// Reading, formatting, parsing and checked writing of property values.
#include "foundation/date.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/logical_text.hxx"
#include "foundation/number_text.hxx"
#include "pom/display_names.hxx"
#include "pom/errors.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/objects.hxx"
#include "pom/referencers.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "propdesc/property_descriptor.hxx"
#include "propdesc/soa_view.hxx"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace vl::platform::propdesc {

using namespace store;

namespace {

// f(relation) for each relation of the type (any, for 0) with the object at
// the given end.
template <class F>
void forEachRelation(tag_t object, bool asPrimary, tag_t relationType, F&& f) {
    // Visits every referencer of the object and keeps the relations of the chosen type;
    // relationType 0 accepts every relation type.
    forEachReferencer(object, [&](tag_t r) {
        const Object* rel = find(r);
        if (!rel->cls->isA("Relation") || (relationType && rel->type != relationType)) return;
        // The end test is needed because a relation holding the object at its other end is also a
        // referencer.
        if (getTag(*rel, asPrimary ? "primary_object" : "secondary_object") == object) f(*rel);
    });
}

}  // namespace

std::vector<tag_t> relationsOf(tag_t object, bool asPrimary, tag_t relationType) {
    std::vector<tag_t> out;
    forEachRelation(object, asPrimary, relationType, [&](const Object& r) { out.push_back(r.tag); });
    return out;
}

std::vector<tag_t> relatedSecondaries(tag_t primary, tag_t relationType) {
    std::vector<tag_t> out;
    // One secondary per relation in visiting order, so an object related twice appears twice.
    forEachRelation(primary, true, relationType,
                    [&](const Object& r) { out.push_back(getTag(r, "secondary_object")); });
    return out;
}

std::vector<tag_t> relatedPrimaries(tag_t secondary, tag_t relationType) {
    std::vector<tag_t> out;
    forEachRelation(secondary, false, relationType,
                    [&](const Object& r) { out.push_back(getTag(r, "primary_object")); });
    return out;
}

Value propertyValue(const Object& o, const PropertyDescriptor& d) {
    switch (d.m_propertyType) {
    case PROP_attribute:
        // An attribute index outside the object's values yields the empty value of the
        // descriptor's type rather than a failure.
        if (d.m_attr >= 0 && d.m_attr < static_cast<int>(o.values.size())) return o.values[d.m_attr].value();
        return emptyValue(d.m_valueType);
    case PROP_relation:
        // Relation properties are computed from the relations on each read, selected by the
        // descriptor's relation type.
        return relatedSecondaries(o.tag, d.m_relationType);
    case PROP_runtime:
        // object_string is answered from the display string; every other runtime name is left to
        // computedValue.
        if (d.m_name == "object_string") return std::vector<std::string>{displayString(o.tag)};
        return computedValue(o, d.m_name, d.m_valueType);
    default:
        return emptyValue(d.m_valueType);
    }
}

std::vector<std::string> valueTexts(const Value& v, PROP_value_type_e type) {
    std::vector<std::string> out;
    std::visit(
        [&](const auto& vec) {
            using V = std::decay_t<decltype(vec)>;
            // The null value gives no texts.
            if constexpr (std::is_same_v<V, std::monostate>) {
            } else {
                for (const auto& e : vec) {
                    using E = std::decay_t<decltype(e)>;
                    if constexpr (std::is_same_v<E, char>) {
                        // Chars double as logicals: a logical prints 1 or 0, a char prints itself,
                        // and a zero char prints the empty string.
                        if (type == PROP_logical)
                            out.push_back(e ? "1" : "0");
                        else
                            out.push_back(std::string(e ? 1 : 0, e));
                    } else if constexpr (std::is_same_v<E, int>) {
                        out.push_back(std::to_string(e));
                    } else if constexpr (std::is_same_v<E, double>) {
                        out.push_back(decimalText(e));
                    } else if constexpr (std::is_same_v<E, std::string>) {
                        out.push_back(e);
                    } else if constexpr (std::is_same_v<E, date_s>) {
                        out.push_back(formatDate(e));
                    } else if constexpr (std::is_same_v<E, tag_t>) {
                        out.push_back(vl::platform::tagToUid(e));
                    }
                }
            }
        },
        v);
    return out;
}

std::string displayText(const Value& v, PROP_value_type_e type) {
    std::vector<std::string> parts;
    // Unlike valueTexts, references show their objects' display strings and logicals show True or
    // False; parts are joined with commas and no space, e.g. ints {1,2} show as 1,2.
    if (const auto* tags = std::get_if<std::vector<tag_t>>(&v)) {
        for (tag_t t : *tags) parts.push_back(displayString(t));
    } else if (const auto* chars = std::get_if<std::vector<char>>(&v); chars && type == PROP_logical) {
        for (char c : *chars) parts.push_back(c ? "True" : "False");
    } else {
        parts = valueTexts(v, type);
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ",";
        out += parts[i];
    }
    return out;
}

namespace {
// A reference to no live object, named as the request gave it: the uid
// (quoted, so that an empty or blank one reads plainly), or only the
// property for a tag no uid ever named.
int failNoObject(const PropertyDescriptor& d, const std::string& uid) {
    if (uid.empty()) return fail(ERR_INVALID_TAG, d.m_name);
    return fail(ERR_INVALID_TAG, d.m_name + ": no object \"" + uid + "\"");
}
}  // namespace

int parseTexts(const PropertyDescriptor& d, const std::vector<std::string>& texts, Value* out) {
    // Each failure names the property and quotes the text, followed by the parser's reason when it
    // gives one.
    auto bad = [&](const std::string& t, const char* why = nullptr) {
        return fail(ERR_BAD_VALUE, d.m_name + ": \"" + t + "\"" + (why ? std::string(" ") + why : ""));
    };
    switch (d.m_valueType) {
    case PROP_char: {
        std::vector<char> v;
        for (const auto& t : texts) {
            // A char takes at most one character; the empty text stands for the zero char.
            if (t.size() > 1) return bad(t);
            v.push_back(t.empty() ? '\0' : t[0]);
        }
        *out = v;
        return 0;
    }
    case PROP_logical: {
        std::vector<char> v;
        for (const auto& t : texts) {
            bool b = false;
            const char* why = nullptr;
            if (!parseLogical(t, &b, &why)) return bad(t, why);
            v.push_back(b ? 1 : 0);
        }
        *out = v;
        return 0;
    }
    case PROP_int:
    case PROP_short: {
        std::vector<int> v;
        for (const auto& t : texts) {
            int i = 0;
            const char* why = nullptr;
            if (!parseWholeNumber(t, &i, &why)) return bad(t, why);
            // Shorts are parsed as ints and then bounded to the 16-bit signed range, so 40000
            // fails with kOutOfRange.
            if (d.m_valueType == PROP_short && (i < -32768 || i > 32767)) return bad(t, kOutOfRange);
            v.push_back(i);
        }
        *out = v;
        return 0;
    }
    case PROP_double:
    case PROP_float: {
        std::vector<double> v;
        for (const auto& t : texts) {
            double x = 0;
            const char* why = nullptr;
            // Floats share the double parse and are held as doubles.
            if (!parseFiniteDecimal(t, &x, &why)) return bad(t, why);
            v.push_back(x);
        }
        *out = v;
        return 0;
    }
    case PROP_string:
    case PROP_note:
        *out = texts;
        return 0;
    case PROP_date: {
        std::vector<date_s> v;
        for (const auto& t : texts) {
            date_s x;
            if (t.empty()) continue;  // the empty text is the null date
            if (!parseDate(t, &x)) return bad(t);
            v.push_back(x);
        }
        *out = v;
        return 0;
    }
    default:
        if (isReference(d.m_valueType)) {
            std::vector<tag_t> v;
            for (const auto& t : texts) {
                // An empty text is the null reference; any other text must be the uid of a live
                // object.
                if (t.empty()) {
                    v.push_back(0);
                    continue;
                }
                tag_t x = vl::platform::uidToTag(t);
                if (!find(x)) return failNoObject(d, t);
                v.push_back(x);
            }
            *out = v;
            return 0;
        }
        return fail(ERR_BAD_VALUE, d.m_name + ": unsupported value type");
    }
}

namespace {

// What each object shows, for finding one by its display text; 0 stands for
// a text that more than one shows.
std::unordered_map<std::string, tag_t> shownBy(const std::vector<tag_t>& objects) {
    // Tags naming no live object are skipped.
    std::unordered_map<std::string, tag_t> shown;
    for (tag_t t : objects) {
        if (!find(t)) continue;
        auto [it, fresh] = shown.try_emplace(displayString(t), t);
        // A text shown by two different objects is marked 0 in place, so a lookup can tell shown
        // by several apart from shown by none.
        if (!fresh && it->second != t) it->second = 0;
    }
    return shown;
}

}  // namespace

int referencesFromDisplay(const PropertyDescriptor& d, std::vector<std::string>& texts) {
    // Rewrites display texts into uids in place, ahead of parseTexts; empty texts and uids of live
    // objects are left alone.
    if (!isReference(d.m_valueType)) return 0;
    const Object* lov = find(d.m_lov);
    const bool bound = lov && getLogical(*lov, "exhaustive");
    // Made when a text first needs them, once for all the texts.
    std::optional<std::unordered_map<std::string, tag_t>> listed, ofClass;
    for (std::string& t : texts) {
        if (t.empty() || find(vl::platform::uidToTag(t))) continue;
        // The list's entries are searched first; only when there is no exhaustive list does a text
        // missing from them fall back to every instance of the referenced class, POMObject when
        // none is named.
        if (!listed) listed = shownBy(lov ? getTags(*lov, "lov_tags") : std::vector<tag_t>{});
        const std::unordered_map<std::string, tag_t>* among = &*listed;
        if (!listed->count(t) && !bound) {
            if (!ofClass) ofClass = shownBy(instancesOf(d.m_refClass.empty() ? "POMObject" : d.m_refClass));
            among = &*ofClass;
        }
        const auto it = among->find(t);
        // A 0 entry marks an ambiguous text and falls through to the error below.
        if (it != among->end() && it->second) {
            t = vl::platform::tagToUid(it->second);
            continue;
        }
        // The message names what was searched: the list by its name, the referenced class, or
        // plain object.
        const std::string kind = among == &*listed ? "entry of the list " + getString(*lov, "lov_name")
                                 : d.m_refClass.empty() ? std::string("object")
                                                        : d.m_refClass;
        // A text no candidate shows gives ERR_INVALID_TAG; one shown by several gives
        // ERR_BAD_VALUE asking for a uid.
        if (it == among->end())
            return fail(ERR_INVALID_TAG,
                        d.m_name + ": \"" + t + "\" is neither a uid nor the display text of " + withArticle(kind));
        return fail(ERR_BAD_VALUE, d.m_name + ": \"" + t + "\" is the display text of more than one " + kind +
                                       "; give a uid");
    }
    return 0;
}

int checkMaxLength(const PropertyDescriptor* d, std::string_view text) {
    // Length is counted in bytes; a null descriptor or m_maxLength 0 means no limit. E.g. limit 8
    // and a 10-byte text fail with 10 and 8.
    if (d && d->m_maxLength > 0 && text.size() > static_cast<std::size_t>(d->m_maxLength))
        return failTooLong(d->m_name, text.size(), d->m_maxLength);
    return 0;
}

namespace {

// The checks domains registered, one list per kind of check.
template <class Check>
struct RegisteredCheck {
    const char* className;
    const char* attrName;
    Check check;
    bool covers(const Object& o, const PropertyDescriptor& d) const {
        // Matches the attribute name at index d.m_attr and the class by isA, so a check registered
        // on a base class also covers its subclasses.
        return o.cls->attrs[d.m_attr].name == attrName && o.cls->isA(className);
    }
};

template <class Check>
std::vector<RegisteredCheck<Check>>& registeredChecks() {
    // A function-local static, so registrations made during static initialisation of other files
    // find the vector already constructed.
    static std::vector<RegisteredCheck<Check>> checks;
    return checks;
}

// The checks registered for the attribute, run over what the write adds.
int checkAdded(const Object& o, const PropertyDescriptor& d, std::span<const tag_t> added) {
    if (added.empty()) return 0;
    // Every covering reference check runs in registration order; the first non-zero code is
    // returned.
    for (const auto& r : registeredChecks<ReferenceCheck>()) {
        if (!r.covers(o, d)) continue;
        if (int rc = r.check(o, added)) return rc;
    }
    return 0;
}

// The text check registered for the attribute, or null.
TextCheck textCheckOf(const Object& o, const PropertyDescriptor& d) {
    // Only the first registered text check that covers the attribute is used.
    for (const auto& r : registeredChecks<TextCheck>())
        if (r.covers(o, d)) return r.check;
    return nullptr;
}

}  // namespace

bool registerReferenceCheck(const char* className, const char* attrName, ReferenceCheck check) {
    // Returns true so that the call can initialise a namespace-scope constant during static
    // initialisation.
    registeredChecks<ReferenceCheck>().push_back({className, attrName, check});
    return true;
}

bool registerTextCheck(const char* className, const char* attrName, TextCheck check) {
    registeredChecks<TextCheck>().push_back({className, attrName, check});
    return true;
}

int writeProperty(Object& o, const PropertyDescriptor& d, Value v, bool single) {
    // Wraps the Value in a Slot and goes to the Slot overload, which does the checks.
    return writeProperty(o, d, Slot(std::move(v)), single);
}

namespace {

// What a write of n values of one kind meets before its values are read.
int checkWritable(const Object& o, const PropertyDescriptor& d, bool single, std::size_t kind, std::size_t n) {
    // Checks run from the object down to the values: read-only object, checkWrite, property
    // writability, arity, value kind, count; the first failure is returned.
    if (o.readOnly) return failReadOnly(o);
    if (int rc = checkWrite(o)) return rc;
    // Named with the object: one request may write the property of many.
    if (d.m_propertyType != PROP_attribute || d.m_attr < 0 || d.protection() == 1 || !d.m_modifiable)
        return fail(ERR_PROPERTY_READ_ONLY, d.m_name + " of " + labelOf(o));
    // A single-valued property (size 1) takes only single writes, and an array takes only list
    // writes.
    if (single != (d.m_arraySize == 1)) return fail(ERR_WRONG_ARITY, d.m_name);
    if (kind != valueIndexOf(d.m_valueType)) return fail(ERR_BAD_VALUE, d.m_name + ": wrong value type");
    // Only a bounded array limits the count; -1 takes any. E.g. size 3 with 4 values fails.
    if (d.m_arraySize > 1 && n > static_cast<std::size_t>(d.m_arraySize))
        return failTooMany(d.m_name, n, d.m_arraySize);
    return 0;
}

// The entries looked at name live objects of the class asked, and what the
// write adds passes the domain's rule.
int checkTags(const Object& o, const PropertyDescriptor& d, std::span<const tag_t> looked,
              std::span<const tag_t> added) {
    for (const tag_t e : looked) {
        // Null entries are allowed; a typed reference also needs its target to be of m_refClass or
        // a subclass.
        if (!e) continue;
        const Object* target = find(e);
        if (!target) return failNoObject(d, vl::platform::tagToUid(e));
        if (d.m_valueType == PROP_typed_reference && !d.m_refClass.empty() && !target->cls->isA(d.m_refClass))
            return failReferenceClass(d.m_name, d.m_refClass, *target);
    }
    return checkAdded(o, d, added);
}

bool classChecked(const PropertyDescriptor& d) {
    // True for properties whose every entry must be looked at on each write.
    return d.m_valueType == PROP_typed_reference && !d.m_refClass.empty();
}

}  // namespace

namespace {

// A single null reference or empty string is held as the null value.
void nullIfEmpty(Slot& v, bool single) {
    // Only a single write of exactly one value folds: a tag 0 or an empty string becomes the null
    // value of the same kind, while arrays keep their empty entries.
    if (!single || v.count() != 1) return;
    const tag_t* t = v.first<tag_t>();
    if ((t && *t == 0) || (v.index() == kValueIndex<std::string> && v.firstString().empty()))
        v = Slot::null(v.index());
}

// The texts meet the domain's rule (it says what is wrong in its own terms,
// a file name's length too), the byte limit and the naming rule.
int checkTexts(const Object& o, const PropertyDescriptor& d, const Slot& v, bool single) {
    if (v.index() != kValueIndex<std::string>) return 0;
    const TextCheck domainCheck = textCheckOf(o, d);
    // The domain rule runs first, then the byte limit, then the naming rule; the first failure is
    // returned.
    auto check = [&](std::string_view e) {
        if (domainCheck)
            if (int rc = domainCheck(o, d, e)) return rc;
        if (int rc = checkMaxLength(&d, e)) return rc;
        // The naming rule is looked up by the descriptor's owning type name, so NAMING_check can
        // also apply a parent type's rule.
        if (!vl::platform::NAMING_check(d.m_owningTypeName, d.m_name, e))
            return fail(ERR_NAMING_RULE, d.m_name + ": \"" + std::string(e) + "\"");
        return 0;
    };
    if (const auto* all = v.array<std::string>()) {
        for (const auto& e : *all)
            if (int rc = check(e)) return rc;
    } else if (!v.empty()) {
        return check(v.firstString());
    } else if (single && domainCheck) {
        // The empty text, held as the null value: the domain says whether
        // its attribute may be empty.
        return domainCheck(o, d, std::string_view());
    }
    return 0;
}

// Every value is one of an exhaustive list of values.
int checkListed(const PropertyDescriptor& d, const Slot& v) {
    // Suggestive lists and properties without a list accept any value. lov_values are compared as
    // text, so they must be in the form valueTexts produces, which asShown gives list entries when
    // the list is declared.
    const Object* lov = d.m_lov ? find(d.m_lov) : nullptr;
    if (!lov || !getLogical(*lov, "exhaustive")) return 0;
    const std::vector<std::string> allowed = getStrings(*lov, "lov_values");
    const std::vector<tag_t> allowedTags = getTags(*lov, "lov_tags");
    for (const std::string& text : valueTexts(v.value(), d.m_valueType)) {
        bool ok = false;
        if (isReference(d.m_valueType)) {
            // Reference values go back from uid to tag and are compared with lov_tags.
            tag_t t = vl::platform::uidToTag(text);
            for (tag_t a : allowedTags) ok = ok || a == t;
        } else {
            for (const auto& a : allowed) ok = ok || a == text;
        }
        if (!ok) return fail(ERR_NOT_IN_LOV, d.m_name + ": \"" + text + "\"");
    }
    return 0;
}

}  // namespace

int checkValue(const Object& o, const PropertyDescriptor& d, Value v, bool single) {
    // Runs the value checks of a write without the writability checks or storing; every tag entry
    // is looked at, as there is no held list to compare against.
    Slot slot(std::move(v));
    nullIfEmpty(slot, single);
    if (int rc = checkTexts(o, d, slot, single)) return rc;
    if (slot.index() == kValueIndex<tag_t>)
        if (int rc = checkTags(o, d, slot.tags(), slot.tags())) return rc;
    return checkListed(d, slot);
}

int writeProperty(Object& o, const PropertyDescriptor& d, Slot v, bool single) {
    // Writability is checked before null folding, so the arity and count checks see the value as
    // given.
    if (int rc = checkWritable(o, d, single, v.index(), v.count())) return rc;
    nullIfEmpty(v, single);
    if (int rc = checkTexts(o, d, v, single)) return rc;
    std::optional<SharedEnds> ends;  // of a tag list with the one held
    if (v.index() == kValueIndex<tag_t>) {
        const std::span<const tag_t> t = v.tags();
        // Entries the attribute holds already were checked when they came;
        // while none of them can be gone, only the changed middle needs a
        // check (appending to a long list costs no pass over it).
        const std::span<const tag_t> held = o.values[d.m_attr].tags();
        // ends->head and ends->tail count the entries taken as unchanged at each end; e.g. 5 new
        // entries with head 3 and tail 1 leave a middle of one entry at index 3.
        ends = sharedEnds(held, t);
        const std::span<const tag_t> middle = t.subspan(ends->head, t.size() - ends->head - ends->tail);
        // Class-checked properties, or a store where references may dangle, look at every entry;
        // either way only the middle goes to the domain's reference checks.
        if (int rc = checkTags(o, d, !classChecked(d) && noDanglingReferences() ? middle : t, middle)) return rc;
    }
    if (int rc = checkListed(d, v)) return rc;
    // The shared ends are passed on to setValue together with the value.
    if (ends) return setValue(o, d.m_attr, std::move(v), *ends);
    return setValue(o, d.m_attr, std::move(v));
}

int appendToProperty(Object& o, const PropertyDescriptor& d, tag_t t) {
    // The fast path inserts one tag without rebuilding the list; it is taken only for a tag-valued
    // attribute with no list of values and no class check, in a store without dangling references.
    const bool attribute = d.m_propertyType == PROP_attribute && d.m_attr >= 0 &&
                           d.m_attr < static_cast<int>(o.values.size());
    const std::span<const tag_t> held = attribute ? o.values[d.m_attr].tags() : std::span<const tag_t>();
    if (!attribute || o.values[d.m_attr].index() != kValueIndex<tag_t> || d.m_lov || classChecked(d) ||
        !noDanglingReferences()) {
        // Checks that read the whole list: its one write says the same.
        std::vector<tag_t> all(held.begin(), held.end());
        all.push_back(t);
        return writeProperty(o, d, Value(std::move(all)), false);
    }
    // The count passed is the held size plus one, so a bounded array that is full refuses the
    // append.
    if (int rc = checkWritable(o, d, false, kValueIndex<tag_t>, held.size() + 1)) return rc;
    const std::span<const tag_t> added(&t, 1);
    // Only the new tag is looked at and run through the domain's checks, since the held entries
    // were checked when they were written.
    if (int rc = checkTags(o, d, added, added)) return rc;
    return insertTag(o, d.m_attr, -1, t);
}

}  // namespace vl::platform::propdesc
