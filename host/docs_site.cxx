/*
 * Builds the markdown tables that soa-docs puts into the pages' "site" parts, reading everything
 * from the site already loaded into the store: the schema's classes, the business-type registry,
 * the store's instances and the application rules. siteTable looks a key up in a fixed map and
 * runs the matching builder. Each builder writes a header row and then one row per entry, escaping
 * free text through cell, wrapping names in backticks through code, and showing an em dash for
 * empty cells through dash. Rows follow the schema's class order, the instances' creation order,
 * or business types sorted by tag.
 */
#include "docs_site.hxx"

#include "aom/aom_state.hxx"
#include "pom/display_names.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace vl::docs {

// Escapes each '|' as "\|" and turns each newline into a space, so a value cannot end its cell or
// its row; for example "a|b\nc" becomes "a\|b c". Every other character, a carriage return
// included, is copied unchanged.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

namespace {

namespace st = vl::platform::store;
namespace pd = vl::platform::propdesc;

// Empty text stays empty instead of becoming "``", so that dash() can still replace an absent
// value with an em dash; any other text is escaped by cell before the backticks are added.
std::string code(std::string_view text) { return text.empty() ? std::string() : "`" + cell(text) + "`"; }

// Puts the separator only between items, so an empty list gives an empty string, which callers
// hand to dash().
std::string joined(const std::vector<std::string>& items, std::string_view separator = ", ") {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

std::vector<std::string> codes(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(code(item));
    return out;
}

// The em dash marks an empty cell, so a blank column is never left looking like a missing value.
std::string dash(const std::string& text) { return text.empty() ? "—" : text; }

// Dereferences the result of st::find directly; callers pass tags taken from the store's instance
// lists or from type records.
const st::Object& object(tag_t tag) { return *st::find(tag); }

// Unlike object(), a tag the store does not find, such as that of an unset reference, gives an
// empty string; chains like text(getTag(o, "parent"), "name") therefore come out empty and show as
// a dash.
std::string text(tag_t tag, std::string_view attribute) {
    const st::Object* o = st::find(tag);
    return o ? st::getString(*o, attribute) : std::string();
}

// Objects of a class in creation order.
std::vector<tag_t> instances(const char* className) { return st::instancesOf(className); }

// Both reference kinds and both relation kinds give "reference", so valueText can add the
// referenced class after them; any value type not listed here shows as "untyped".
std::string valueType(PROP_value_type_e type) {
    switch (type) {
        case PROP_char: return "char";
        case PROP_date: return "date";
        case PROP_double: return "double";
        case PROP_float: return "float";
        case PROP_int: return "int";
        case PROP_logical: return "logical";
        case PROP_short: return "short";
        case PROP_string: return "string";
        case PROP_note: return "note";
        case PROP_typed_reference: return "reference";
        case PROP_untyped_reference: return "reference";
        case PROP_external_reference: return "external reference";
        // A relation property holds the secondary objects: references.
        case PROP_typed_relation: return "reference";
        case PROP_untyped_relation: return "reference";
        default: return "untyped";
    }
}

// "string, at most 128 bytes", "list of references to `User`", ...
std::string valueText(PROP_value_type_e type, int arraySize, int maxLength, const std::string& refClass) {
    // An array size of 1 keeps the single value. A larger size caps the list, so 5 gives "list of
    // at most 5 strings". Zero or a negative size gives an unbounded "list of strings". For a
    // typed reference with size -1 and class User, the result is "list of references to `User`".
    std::string value = valueType(type);
    if (arraySize != 1)
        value = (arraySize > 1 ? "list of at most " + std::to_string(arraySize) + " " : std::string("list of ")) +
                value + "s";
    if (!refClass.empty()) value += " to " + code(refClass);
    // A non-positive maximum length means no limit, so no length text is added.
    if (maxLength > 0) value += ", at most " + std::to_string(maxLength) + " bytes";
    return value;
}

// May return null, for example for a tag of 0; every caller checks the result before using it.
const pd::TypeDef* typeOf(tag_t tag) { return pd::typeDef(tag); }

std::string typeName(tag_t tag) {
    const pd::TypeDef* t = typeOf(tag);
    return t ? t->name : std::string();
}

// Business types in the order they were made.
std::vector<const pd::TypeDef*> types() {
    // The registry's types are collected as pointers and sorted by ascending tag. That puts the
    // tables in the order the types were made, whatever order the registry's container iterates
    // in.
    std::vector<const pd::TypeDef*> out;
    for (const auto& [tag, type] : pd::businessTypes().types) out.push_back(&type);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->tag < b->tag; });
    return out;
}

// Uses at(), so a tag with no descriptor throws std::out_of_range. The exception leaves the table
// builder and is reported by soa-docs as a failure.
const PropertyDescriptor& descriptor(tag_t tag) { return pd::businessTypes().descriptors.at(tag); }

// Writes one heading per class in schema order. Each class gets a table of the attributes it
// declares itself, followed by the computed properties its own type adds. A class without either
// gets a single sentence instead of a table.
std::string classes() {
    std::ostringstream out;
    for (const st::ClassDef* c : st::S().schema->order) {
        out << "#### " << c->name << "\n\n";
        // Starts a sentence that is ended either by "; no properties of its own." or by a full
        // stop followed by the table.
        out << (c->parent ? "Under " + code(c->parent->name) : std::string("The root class"));
        // A class without a type of its own gives 0 here. Then type and parent stay null, no
        // property is marked as never answered, and no computed rows are added.
        tag_t own = pd::typeOfClass(c);
        const pd::TypeDef* type = own ? typeOf(own) : nullptr;
        const pd::TypeDef* parent = type ? typeOf(type->parent) : nullptr;
        std::vector<std::string> rows;
        for (const st::AttrDef& a : c->attrs) {
            // Inherited attributes are skipped, so each attribute appears only under the class
            // that declares it.
            if (a.declaringClass != c->name) continue;
            std::vector<std::string> notes;
            if (a.key) notes.push_back("unique");
            if (a.required) notes.push_back("required");
            if (a.backRef) notes.push_back("kept by the platform; not a referencer");
            if (type) {
                auto property = type->propertyByName.find(a.name);
                // A property whose descriptor is flagged secret gets the note that it is never
                // answered, together with that code.
                if (property != type->propertyByName.end() && descriptor(property->second).m_secret)
                    notes.push_back("never answered (990140)");
            }
            // The "clients write" column is "no" for system attributes and "yes" for all others.
            // Notes are joined with commas, or shown as a dash when there are none.
            rows.push_back("| " + code(a.name) + " | " + valueText(a.type, a.arraySize, a.maxLength, a.refClass) +
                           " | " + (a.system ? "no" : "yes") + " | " + dash(joined(notes)) + " |");
        }
        // Properties computed on reading, which the class's own type adds to
        // its parent's.
        if (type && type->name == c->name)
            for (tag_t d : type->properties) {
                // Attribute-kind descriptors are skipped because the loop above already listed
                // them as store attributes.
                const PropertyDescriptor& p = descriptor(d);
                if (p.m_propertyType == PROP_attribute) continue;
                // A computed property the parent type already has was listed under the parent's
                // class, so it is not repeated here.
                if (parent && parent->propertyByName.count(p.m_name)) continue;
                std::string what = p.m_propertyType == PROP_relation
                                       ? "computed: the secondary objects of " + code(p.m_name) + " relations"
                                       : std::string("computed on reading");
                rows.push_back("| " + code(p.m_name) + " | " +
                               valueText(p.m_valueType, p.m_arraySize, p.m_maxLength, p.m_refClass) + " | no | " +
                               what + " |");
            }
        // The class has neither an attribute of its own nor a computed property, so no table is
        // written for it.
        if (rows.empty()) {
            out << "; no properties of its own.\n\n";
            continue;
        }
        out << ".\n\n| property | value | clients write | notes |\n|---|---|---|---|\n";
        for (const auto& row : rows) out << row << "\n";
        out << "\n";
    }
    return out.str();
}

// A type named like its class is that class's own type; it was already shown in the classes table,
// so businessTypes leaves it out.
bool isClassType(const pd::TypeDef& t) { return t.cls && t.cls->name == t.name; }

// Lists only the types the other tables do not show. Class types, relation types (shown by
// relationTypes) and dataset types (shown by datasetTypes) are skipped.
std::string businessTypes() {
    std::ostringstream out;
    out << "| type | parent type | class | display name |\n|---|---|---|---|\n";
    for (const pd::TypeDef* t : types()) {
        if (isClassType(*t) || t->cls->isA("Relation") || t->datasetType) continue;
        out << "| " << code(t->name) << " | " << code(typeName(t->parent)) << " | " << code(t->cls->name) << " | "
            << cell(t->displayName) << " |\n";
    }
    return out.str();
}

std::string itemTypes() {
    std::ostringstream out;
    out << "| item type | revision type | master form type | revision master form type |\n|---|---|---|---|\n";
    for (const pd::TypeDef* t : types()) {
        // Only types with a revision type count as item types; the master form columns show a dash
        // when they are empty.
        if (t->revisionType.empty()) continue;
        out << "| " << code(t->name) << " | " << code(t->revisionType) << " | " << dash(code(t->masterFormType))
            << " | " << dash(code(t->revMasterFormType)) << " |\n";
    }
    return out.str();
}

std::string relationTypes() {
    std::ostringstream out;
    out << "| relation type | display name |\n|---|---|\n";
    for (const pd::TypeDef* t : types()) {
        // Lists every type whose class is a Relation, except the base "Relation" type itself.
        if (!t->cls->isA("Relation") || t->name == "Relation") continue;
        out << "| " << code(t->name) << " | " << cell(t->displayName) << " |\n";
    }
    return out.str();
}

std::vector<std::string> objectNames(const std::vector<tag_t>& tags, std::string_view attribute) {
    std::vector<std::string> out;
    for (tag_t t : tags) out.push_back(code(text(t, attribute)));
    return out;
}

// Shows each dataset type with its tools, its default tool and its named references. The
// references come from the parallel arrays ref_names, ref_formats and ref_templates, where
// position i of each array describes the same entry.
std::string datasetTypes() {
    std::ostringstream out;
    out << "| dataset type | display name | tools | default tool | named references (format, file templates) |\n"
           "|---|---|---|---|---|\n";
    for (const pd::TypeDef* t : types()) {
        if (!t->datasetType) continue;
        const st::Object& d = object(t->datasetType);
        std::vector<std::string> names = st::getStrings(d, "ref_names");
        std::vector<std::string> formats = st::getStrings(d, "ref_formats");
        std::vector<std::string> templates = st::getStrings(d, "ref_templates");
        // One entry per template: a reference with several templates is
        // shown once, with all of them.
        std::vector<std::string> order;
        // The map merges entries that share a name, and the order vector keeps the names in the
        // order they first appear. For example, names [A, A, B], formats [F, F, ""] and templates
        // [t1, t2, ""] give "`A` (F, `t1`, `t2`)" and "`B` (no files)".
        std::map<std::string, std::pair<std::string, std::vector<std::string>>> refs;
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto [it, fresh] = refs.try_emplace(names[i]);
            if (fresh) order.push_back(names[i]);
            // Shorter format or template arrays are tolerated. For a name that repeats, the last
            // format seen is the one shown.
            if (i < formats.size()) it->second.first = formats[i];
            if (i < templates.size() && !templates[i].empty()) it->second.second.push_back(templates[i]);
        }
        std::vector<std::string> shown;
        for (const std::string& name : order) {
            const auto& [format, files] = refs[name];
            shown.push_back(code(name) +
                            (format.empty() ? " (no files)" : " (" + format + ", " + joined(codes(files)) + ")"));
        }
        const std::vector<tag_t> tools = st::getTags(d, "list_of_tools");
        tag_t defaultTool = st::getTag(d, "default_tool");
        std::string defaultText = code(text(defaultTool, "object_name"));
        // When no default tool is set, the first listed tool is shown with "(the first)". A set
        // tag whose object is missing gives empty text, which shows as a dash.
        if (!defaultTool && !tools.empty()) defaultText = code(text(tools.front(), "object_name")) + " (the first)";
        out << "| " << code(t->name) << " | " << cell(t->displayName) << " | "
            << joined(objectNames(tools, "object_name")) << " | " << dash(defaultText) << " | " << dash(joined(shown))
            << " |\n";
    }
    return out.str();
}

std::string tools() {
    std::ostringstream out;
    out << "| tool | symbol | shell tool | output formats | input formats |\n|---|---|---|---|---|\n";
    for (tag_t t : instances("Tool")) {
        const st::Object& o = object(t);
        out << "| " << code(st::getString(o, "object_name")) << " | " << code(st::getString(o, "symbol_name")) << " | "
            << dash(code(text(st::getTag(o, "shell_tool"), "object_name"))) << " | "
            << dash(joined(codes(st::getStrings(o, "output_formats")))) << " | "
            << dash(joined(codes(st::getStrings(o, "input_formats")))) << " |\n";
    }
    return out.str();
}

std::string units() {
    std::ostringstream out;
    out << "| symbol | name |\n|---|---|\n";
    for (tag_t t : instances("UnitOfMeasure"))
        out << "| " << code(text(t, "symbol")) << " | " << cell(text(t, "name")) << " |\n";
    return out.str();
}

std::string listsOfValues() {
    std::ostringstream out;
    out << "| list | value type (`lov_type`) | exhaustive | values (`lov_values`, or `lov_tags` for references) | "
           "`lov_displays` |\n|---|---|---|---|---|\n";
    for (tag_t t : instances("ListOfValues")) {
        const st::Object& o = object(t);
        // lov_type is read with PROP_string as the fallback passed to getInt. The cell then shows
        // both the word and the enumeration's number.
        auto type = static_cast<PROP_value_type_e>(st::getInt(o, "lov_type", PROP_string));
        // A list of references holds its objects in lov_tags; they are shown
        // by their display names.
        std::vector<std::string> values = codes(st::getStrings(o, "lov_values"));
        // A list without string values is taken to hold references; those are shown through each
        // object's display string.
        if (values.empty())
            for (tag_t v : st::getTags(o, "lov_tags")) values.push_back(code(st::displayString(v)));
        out << "| " << code(st::getString(o, "lov_name")) << " | " << valueType(type) << " ("
            << static_cast<int>(type) << ") | " << (st::getLogical(o, "exhaustive") ? "yes" : "no") << " | "
            << dash(joined(values)) << " | " << dash(joined(codes(st::getStrings(o, "lov_displays")))) << " |\n";
    }
    return out.str();
}

std::string propertyRules() {
    std::ostringstream out;
    out << "| type | property | settings |\n|---|---|---|\n";
    // Makes one row per (type, property) rule, listing only the settings the rule actually gives.
    for (const auto& [key, rule] : pd::businessTypes().propRules) {
        std::vector<std::string> settings;
        // An optional flag that was never set adds nothing, so "off" appears only where a rule
        // explicitly turns a flag off.
        auto flag = [&](const char* name, const std::optional<bool>& value) {
            if (value) settings.push_back(std::string(name) + (*value ? " on" : " off"));
        };
        if (rule.lov) settings.push_back("list of values " + code(*rule.lov));
        if (rule.displayName) settings.push_back("display name \"" + cell(*rule.displayName) + "\"");
        // hasInitial is tested apart from the values, so an explicitly empty initial value still
        // shows "initial value" with nothing after it.
        if (rule.hasInitial) settings.push_back("initial value " + joined(codes(rule.initial)));
        if (!rule.complex.empty()) settings.push_back("complex value " + code(rule.complex));
        flag("required", rule.required);
        flag("enabled", rule.enabled);
        flag("modifiable", rule.modifiable);
        flag("displayable", rule.displayable);
        flag("read-only", rule.readOnly);
        out << "| " << code(key.first) << " | " << code(key.second) << " | " << joined(settings) << " |\n";
    }
    return out.str();
}

std::string namingRules() {
    std::ostringstream out;
    out << "| naming rule | patterns | bound to |\n|---|---|---|\n";
    // The name fields are collected once. For each rule, every field is scanned and the fields
    // that point at the rule are listed as "Type.property".
    std::vector<tag_t> fields = instances("NameField");
    for (tag_t t : instances("NameRule")) {
        std::vector<std::string> users;
        for (tag_t f : fields)
            if (st::getTag(object(f), "rule") == t)
                users.push_back(code(text(f, "type_name") + "." + text(f, "property_name")));
        out << "| " << code(text(t, "rule_name")) << " | " << joined(codes(st::getStrings(object(t), "patterns")))
            << " | " << dash(joined(users)) << " |\n";
    }
    return out.str();
}

std::string deepCopyRules() {
    std::ostringstream out;
    out << "| revision type | action | relation type | secondaries |\n|---|---|---|---|\n";
    // Rows come out in the order of the deep-copy rules vector held by the store's
    // ApplicationRules extension.
    for (const auto& r : st::extension<vl::platform::aom::ApplicationRules>().deepCopyRules)
        out << "| " << code(r.revisionType) << " | " << r.action << " | " << code(r.relationType) << " | "
            << (r.copy ? "copied" : "referenced") << " |\n";
    return out.str();
}

std::string groupName(tag_t group) { return text(group, "name"); }

std::string users() {
    std::ostringstream out;
    out << "| `user_id` | `user_name` | `default_group` | `status` |\n|---|---|---|---|\n";
    for (tag_t t : instances("User")) {
        const st::Object& o = object(t);
        // Status 0 reads as active and any other value as inactive; the raw number is shown as
        // well.
        int status = st::getInt(o, "status");
        out << "| " << code(st::getString(o, "user_id")) << " | " << cell(st::getString(o, "user_name")) << " | "
            << code(groupName(st::getTag(o, "default_group"))) << " | " << status
            << (status == 0 ? " (active)" : " (inactive)") << " |\n";
    }
    return out.str();
}

std::string groups() {
    std::ostringstream out;
    out << "| `name` | `privilege` | `parent` | `description` |\n|---|---|---|---|\n";
    for (tag_t t : instances("Group")) {
        const st::Object& o = object(t);
        int privilege = st::getInt(o, "privilege");
        // Any non-zero privilege is labelled as an administration group.
        out << "| " << code(st::getString(o, "name")) << " | " << privilege
            << (privilege ? " (administration group)" : "") << " | " << dash(code(groupName(st::getTag(o, "parent"))))
            << " | " << cell(st::getString(o, "description")) << " |\n";
    }
    return out.str();
}

std::string roles() {
    std::ostringstream out;
    out << "| `role_name` |\n|---|\n";
    for (tag_t t : instances("Role")) out << "| " << code(text(t, "role_name")) << " |\n";
    return out.str();
}

std::string members() {
    std::ostringstream out;
    out << "| `user` | `group` | `role` | `default_role` | `status` |\n|---|---|---|---|---|\n";
    for (tag_t t : instances("GroupMember")) {
        const st::Object& o = object(t);
        int status = st::getInt(o, "status");
        out << "| " << code(text(st::getTag(o, "user"), "user_id")) << " | " << code(groupName(st::getTag(o, "group")))
            << " | " << code(text(st::getTag(o, "role"), "role_name")) << " | "
            << (st::getLogical(o, "default_role") ? "yes" : "no") << " | " << status
            << (status == 0 ? " (active)" : " (inactive)") << " |\n";
    }
    return out.str();
}

// The workspace objects the site starts with, but the users' own folders.
std::string objects() {
    std::ostringstream out;
    out << "| type | `object_name` | identifier | owner | uid |\n|---|---|---|---|---|\n";
    std::vector<tag_t> homes;
    for (tag_t u : instances("User"))
        for (const char* folder : {"home_folder", "newstuff_folder"}) homes.push_back(st::getTag(object(u), folder));
    for (tag_t t : instances("WorkspaceObject")) {
        if (std::find(homes.begin(), homes.end(), t) != homes.end()) continue;
        const st::Object& o = object(t);
        std::string id;
        // Items show their item_id. Revisions show "item_id/revision_id", taking the item id from
        // the item that items_tag points to. Other objects have no identifier and show a dash.
        if (o.cls->isA("Item"))
            id = st::getString(o, "item_id");
        else if (o.cls->isA("ItemRevision"))
            id = text(st::getTag(o, "items_tag"), "item_id") + "/" + st::getString(o, "item_revision_id");
        // The uid is shown only when the site file gave it explicitly; every other uid is shown as
        // a dash.
        const bool given = st::S().givenUids.count(o.uid.str()) > 0;
        out << "| " << code(typeName(o.type)) << " | " << cell(st::getString(o, "object_name")) << " | "
            << dash(code(id)) << " | " << code(text(st::getTag(o, "owning_user"), "user_id")) << " | "
            << (given ? code(o.uid.str()) : "—") << " |\n";
    }
    return out.str();
}

}  // namespace

// The map is built on the first call only, but the chosen builder runs on every call, so a table
// always reflects the site as it is loaded now. When the key is unknown, *out is left untouched.
bool siteTable(std::string_view key, std::string* out) {
    static const std::map<std::string_view, std::function<std::string()>> tables = {
        {"classes", classes},           {"types", businessTypes},   {"itemtypes", itemTypes},
        {"relations", relationTypes},   {"datasettypes", datasetTypes}, {"tools", tools},
        {"units", units},               {"lovs", listsOfValues},    {"rules", propertyRules},
        {"namingrules", namingRules},   {"deepcopy", deepCopyRules}, {"users", users},
        {"groups", groups},             {"roles", roles},           {"members", members},
        {"objects", objects},
    };
    auto it = tables.find(key);
    if (it == tables.end()) return false;
    *out = it->second();
    return true;
}

}  // namespace vl::docs
