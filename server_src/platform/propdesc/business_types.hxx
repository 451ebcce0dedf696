#pragma once
// Business types and their property descriptors, with the fixture's rules
// that shape them (property rules, naming rules and name fields, pseudo-folder
// properties): the store's BusinessTypes domain, and the property values read
// and written through descriptors.
#include "pom/extension.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/store.hxx"
#include "pom/string_map.hxx"
#include "propdesc/property_descriptor.hxx"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vl::platform::propdesc {

// Per business type.
struct TypeDef {
    tag_t tag = 0;  // the type object
    std::string name;
    // The name as a stored value, made with the type: the object_type of
    // every object of the type shares its block. (Made on first use, it
    // would come and go with resets that copy the types again.)
    store::Slot nameValue;
    tag_t parent = 0;
    const store::ClassDef* cls = nullptr;
    std::string displayName;
    std::vector<tag_t> properties;  // descriptor tags, in order
    std::vector<tag_t> requiredAttributes;  // those of required attributes, checked on save
    store::StringMap<tag_t> propertyByName;
    // Item types.
    std::string revisionType, masterFormType, revMasterFormType;
    // Dataset types: the DatasetType object.
    tag_t datasetType = 0;
};

struct PropRuleDef {
    std::optional<bool> required, enabled, modifiable, displayable, readOnly;
    std::optional<std::string> lov, displayName;
    std::vector<std::string> initial;
    bool hasInitial = false;
    std::string complex;
    tag_t tag = 0;  // the PropRule object
    bool operator==(const PropRuleDef&) const = default;
};

struct BusinessTypes final : store::Extension {
    static constexpr const char* kName = "business-types";
    std::unordered_map<tag_t, TypeDef> types;
    store::StringMap<tag_t> typeByName;
    std::unordered_map<const store::ClassDef*, tag_t> typeOfClass;
    std::unordered_map<tag_t, PropertyDescriptor> descriptors;
    // Counts the changes of types and descriptors (see noteTypeEdit).
    std::uint64_t typeEdits = 0;

    std::map<std::pair<std::string, std::string>, PropRuleDef> propRules;  // (type, property)
    std::map<std::string, tag_t> namingRules;                              // name -> NameRule object
    // (type, property) -> NameField
    std::map<std::pair<std::string, std::string>, tag_t, store::NamePairLess> nameFields;
    std::set<std::pair<std::string, std::string>> pseudoFolderProps;   // (type, property)
    std::map<std::pair<tag_t, std::string>, tag_t> pseudoFolders;      // (object, property)
    std::unique_ptr<store::Extension> clone() const override { return std::make_unique<BusinessTypes>(*this); }
    // Types and descriptors only when an edit was noted; the rules where they differ.
    bool restore(const store::Extension& fixture) override;
    std::string dump() const override;
};

[[gnu::always_inline]] inline BusinessTypes& businessTypes() { return store::extension<BusinessTypes>(); }
// A change of the current store's types or descriptors.
void noteTypeEdit();

const TypeDef* typeDef(tag_t type);
const TypeDef* typeNamed(std::string_view name);
tag_t typeOfClass(const store::ClassDef* cls);
bool typeIsA(tag_t type, std::string_view ancestorName);
// Descriptor of a property of the object's type, or null.
PropertyDescriptor* descriptorOf(const store::Object& o, std::string_view name);
PropertyDescriptor* descriptorOfType(tag_t type, std::string_view name);
// ERR_NO_SUCH_ATTRIBUTE naming the property, quoted as it was asked for, and
// the type it is missing from ("\"nosuch\" of ItemMaster"), never the object:
// it may be one a roll-back is about to take back.
int failNoSuchProperty(std::string_view property, std::string_view typeName);
int failNoSuchProperty(std::string_view property, const store::Object& o);
// Builds (again) the descriptors of every type from classes, rules and
// relation types.
void buildDescriptors();
void buildDescriptorsOf(tag_t type);
// A new business type (object and definition) with its descriptors; 0 or a
// stored code (name over 32 characters, taken, no class).
int makeType(const std::string& name, const store::ClassDef* cls, tag_t parent, const std::string& displayName,
             tag_t* type);

// --- property values (attribute, runtime and relation properties alike) ---
store::Value propertyValue(const store::Object& o, const PropertyDescriptor& d);
// Each element as text (references as uids; null single values give none).
std::vector<std::string> valueTexts(const store::Value& v, PROP_value_type_e type);
// The display text: elements joined by ",", references by display string,
// logicals "True"/"False", dates formatted.
std::string displayText(const store::Value& v, PROP_value_type_e type);
// Parses texts into a value of the descriptor's type (references by uid);
// ERR_BAD_VALUE stored for a text that does not parse.
int parseTexts(const PropertyDescriptor& d, const std::vector<std::string>& texts, store::Value* out);
// Reference texts as a client may give them: a uid, or the display text
// getProperties shows, when exactly one object of the property's list of
// values (or, where the list does not bind, of its class) shows it; such a
// text is replaced by that object's uid. A text that names none is
// ERR_INVALID_TAG, one that several show ERR_BAD_VALUE, each naming the text.
int referencesFromDisplay(const PropertyDescriptor& d, std::vector<std::string>& texts);
// 0 when the text fits the descriptor's byte limit (or there is no
// descriptor); else ERR_STRING_TOO_LONG stored, saying by how much.
int checkMaxLength(const PropertyDescriptor* d, std::string_view text);
// Checks and stores a value of an attribute property: privilege, read-only
// object, modifiable descriptor, arity, lengths, list of values, reference
// classes, naming rule, and the reference or text check a domain registered.
int writeProperty(store::Object& o, const PropertyDescriptor& d, store::Value v, bool single);
int writeProperty(store::Object& o, const PropertyDescriptor& d, store::Slot v, bool single);
// The checks writeProperty makes of the value itself, whoever stores it (the
// site fixture too): the domain's text or reference rule, byte limits, the
// naming rule, reference classes, the list of values. 0 or the stored code.
int checkValue(const store::Object& o, const PropertyDescriptor& d, store::Value v, bool single);
// writeProperty of the held list with t at its end, without copying the
// list: the same checks, errors, saved value and journal.
int appendToProperty(store::Object& o, const PropertyDescriptor& d, tag_t t);
// A domain's rule for what may enter one reference attribute of its class
// (a folder's contents): given the object written and the references a write
// adds to what it holds, 0 or a stored code. The store knows no domain; the
// domain registers its rule at load time, from a static initialiser.
using ReferenceCheck = int (*)(const store::Object& o, std::span<const tag_t> added);
bool registerReferenceCheck(const char* className, const char* attrName, ReferenceCheck check);
// A property a domain computes on read (who holds a reservation): a
// read-only runtime property of every type whose class is or derives from
// `className`, described after object_string unless the type has a property
// of that name already. Registered at load time, from a static initialiser.
struct ComputedProperty {
    const char* className;
    const char* name;
    PROP_value_type_e valueType;
    const char* refClass;  // typed references: the class they name
    store::Value (*value)(const store::Object& o);
};
bool registerComputedProperty(const ComputedProperty& property);
// The value of the registered computed property of that name for the
// object; the empty value of the type when none applies.
store::Value computedValue(const store::Object& o, std::string_view name, PROP_value_type_e type);
// A domain's rule for the texts one string attribute of its class may hold
// (an item's id, a file's name), registered the same way: given the object
// and the descriptor written and one text the write stores (the empty text
// too, for a single value), 0 or a stored code. It runs before the byte
// limit and naming rule.
using TextCheck = int (*)(const store::Object& o, const PropertyDescriptor& d, std::string_view text);
bool registerTextCheck(const char* className, const char* attrName, TextCheck check);
// Relation property: the secondaries of the object by that relation type.
std::vector<tag_t> relatedSecondaries(tag_t primary, tag_t relationType);
std::vector<tag_t> relatedPrimaries(tag_t secondary, tag_t relationType);
// Relations (objects) with that primary / secondary, in creation order.
std::vector<tag_t> relationsOf(tag_t object, bool asPrimary, tag_t relationType);

// The NameField object of (type, property), or 0.
tag_t nameFieldOf(std::string_view type, std::string_view property);

}  // namespace vl::platform::propdesc
