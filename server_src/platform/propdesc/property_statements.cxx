// Lists, rules and naming rules are platform-kept objects and store rules,
// checked against the types and lists declared before them.
#include "propdesc/property_statements.hxx"

#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/values.hxx"
#include "propdesc/property_descriptor.hxx"

namespace vl::platform::propdesc {

namespace {

using namespace site;
using namespace store;

// The text as a property of the descriptor's type shows its value, so that a
// value matches and lists like its entry however the line wrote it ("2.50" is
// the "2.5" a double shows, "yes" the "1" a logical shows); non-zero for a
// text that is no such value.
int asShown(const PropertyDescriptor& d, std::string& text) {
    Value parsed;
    // A parse failure returns its code and leaves text as written.
    if (int rc = parseTexts(d, {text}, &parsed)) return rc;
    // Only a single shown text replaces it; the empty date text parses to no value, shows nothing,
    // and so stays as written.
    if (std::vector<std::string> shown = valueTexts(parsed, d.m_valueType); shown.size() == 1) text = shown[0];
    return 0;
}

void doLov(Args& a, Fixture& f) {
    std::string name = a.word(0, "list name");
    PROP_value_type_e type = valueTypeNamed(a.word(1, "value type"));
    a.consumed(2);
    if (!validName(name) || name.size() > 32) bad("bad list name \"" + name + "\"");
    unclaimed("ListOfValues", name, "list");
    std::vector<std::string> values = a.list("values");
    std::vector<std::string> displays = a.list("displays");
    // Displays are optional, but when given they pair with values by position, which displayValues
    // relies on.
    if (!displays.empty() && displays.size() != values.size()) bad("displays= must match values= one to one");
    Object& l = f.newObject("ListOfValues");
    initValue(l, "lov_name", std::vector<std::string>{name});
    initValue(l, "lov_type", std::vector<int>{type});
    initValue(l, "exhaustive", std::vector<char>{static_cast<char>(a.flag("exhaustive") ? 1 : 0)});
    initValue(l, "lov_displays", displays);
    if (isReference(type)) {
        std::vector<tag_t> tags;
        // Reference values are resolved through objectRef into tags; lov_values stays unset for
        // such a list.
        for (const auto& v : values) tags.push_back(f.objectRef(v));
        tag_t lt = l.tag;
        initValue(*find(lt), "lov_tags", tags);
    } else {
        // A bare descriptor carrying only a name and a value type is enough for asShown; its name
        // heads any parse error, e.g. list Colours: followed by the quoted text.
        PropertyDescriptor probe;
        probe.m_name = "list " + name;
        probe.m_valueType = type;
        // Each text is stored in the form valueTexts produces, which is what checkListed later
        // compares against.
        for (std::string& v : values) f.check(asShown(probe, v), "values");
        initValue(l, "lov_values", values);
    }
}

void doProp(Args& a, Fixture& f) {
    std::string type = a.word(0, "type");
    std::string prop = a.word(1, "property");
    a.consumed(2);
    const TypeDef* t = f.typeOf(type);
    // The property must already exist on the type; the rule's settings apply to that existing
    // descriptor.
    if (!descriptorOfType(t->tag, prop)) bad("type " + type + " has no property " + prop);
    // operator[] creates the rule definition on first use; a later prop statement for the same
    // pair updates the same entry.
    PropRuleDef& r = businessTypes().propRules[{type, prop}];
    // A tri-state stays unset unless named: a bare flag sets it true, key=value sets it through
    // onOff, and the value form wins when both appear.
    auto tri = [&](const char* key, std::optional<bool>& field) {
        if (a.flag(key)) field = true;
        if (a.has(key)) field = onOff(a.opt(key));
    };
    tri("required", r.required);
    tri("enabled", r.enabled);
    tri("modifiable", r.modifiable);
    tri("displayable", r.displayable);
    tri("readonly", r.readOnly);
    if (a.has("lov")) {
        std::string l = a.opt("lov");
        existing("ListOfValues", l, "list of values");
        r.lov = l;
    }
    if (a.has("display")) r.displayName = a.opt("display");
    if (a.has("initial")) {
        r.initial = a.list("initial");
        r.hasInitial = true;
        // A malformed initial value is refused here rather than left out of
        // every new form; references are looked up when a form is made.
        const PropertyDescriptor* d = descriptorOfType(t->tag, prop);
        // Reference initial values are kept as written; other types are normalised through the
        // property's own descriptor.
        if (!isReference(d->m_valueType))
            for (std::string& v : r.initial) f.check(asShown(*d, v), "initial");
    }
    r.complex = a.opt("complex");
    // The PropRule object is made once per pair; later statements rewrite initial and complex on
    // that same object.
    if (!r.tag) {
        Object& o = f.newObject("PropRule");
        initValue(o, "type_name", std::vector<std::string>{type});
        initValue(o, "property_name", std::vector<std::string>{prop});
        r.tag = o.tag;
    }
    Object& o = *find(r.tag);
    initValue(o, "initial", r.initial);
    // An empty complex is stored as no value rather than as one empty string.
    initValue(o, "complex", r.complex.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.complex});
    f.rulesChanged();
}

void doNamingRule(Args& a, Fixture& f) {
    std::string name = a.word(0, "rule name");
    std::vector<std::string> patterns = a.rest(1);
    a.consumed(1);
    // Rule names are unique, and namingRules is what doNameField resolves against, so a rule must
    // be declared before any namefield that uses it.
    if (businessTypes().namingRules.count(name)) bad("naming rule " + name + " exists already");
    Object& o = f.newObject("NameRule");
    initValue(o, "rule_name", std::vector<std::string>{name});
    initValue(o, "patterns", patterns);
    businessTypes().namingRules[name] = o.tag;
}

void doNameField(Args& a, Fixture& f) {
    std::string type = a.word(0, "type");
    std::string prop = a.word(1, "property");
    std::string rule = a.word(2, "naming rule");
    a.consumed(3);
    f.typeOf(type);
    auto it = businessTypes().namingRules.find(rule);
    if (it == businessTypes().namingRules.end()) bad("unknown naming rule " + rule);
    Object& o = f.newObject("NameField");
    initValue(o, "type_name", std::vector<std::string>{type});
    initValue(o, "property_name", std::vector<std::string>{prop});
    initValue(o, "rule", std::vector<tag_t>{it->second});
    // A second namefield for the same pair replaces the map entry, so NAMING_check uses the rule
    // given last.
    businessTypes().nameFields[{type, prop}] = o.tag;
}

void doPseudoFolder(Args& a, Fixture& f) {
    std::string type = a.word(0, "type");
    std::string prop = a.word(1, "property");
    a.consumed(2);
    f.typeOf(type);
    // Only the declaration is recorded; folder objects are made on demand by
    // PseudoFolder::askPseudoFolder.
    businessTypes().pseudoFolderProps.insert({type, prop});
}

// Statement keywords and their handlers; only prop declares a need, propertyNames.
const Statement kStatements[] = {
    {"lov", doLov},
    {"prop", doProp, Needs::propertyNames},
    {"namingrule", doNamingRule},
    {"namefield", doNameField},
    {"pseudofolder", doPseudoFolder},
};

}  // namespace

site::Statements fixtureStatements() { return kStatements; }

}  // namespace vl::platform::propdesc
