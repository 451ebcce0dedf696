// Types and rules are checked against what earlier lines declared and kept
// in the store; initial objects are made through the platform calls as
// their owner, and `set` writes stored values through the descriptors.
#include "aom/aom_statements.hxx"

#include "aom/aom_state.hxx"
#include "aom/folder.hxx"
#include "aom/form.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/objects.hxx"
#include "pom/saves.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "sm/sm.hxx"

namespace vl::platform::aom {

namespace {

using namespace site;
using namespace store;
using namespace propdesc;

// Declares a business type named by word 0 under the parent type named by word 1. The class
// defaults to the parent's class; a "class" option may name another class, but only one deriving
// from the parent's class, else the line is refused. The new type records the parent's tag and
// takes an optional display name.
void doType(Args& a, Fixture& f) {
    std::string name = a.word(0, "type name");
    const TypeDef* parent = f.typeOf(a.word(1, "parent type"));
    a.consumed(2);
    const ClassDef* cls = parent->cls;
    if (a.has("class")) {
        cls = f.classOf(a.opt("class"));
        if (!cls->isA(parent->cls)) bad("class " + cls->name + " does not derive from " + parent->cls->name);
    }
    f.newType(name, cls, parent->tag, a.opt("display"));
}

void doItemType(Args& a, Fixture& f) {
    std::string name = a.word(0, "item type");
    a.consumed(1);
    // The TypeDef is edited in place in the store's business types, so items made by later lines
    // see the revision and master form types set here.
    TypeDef& t = businessTypes().types.at(f.typeOf(name)->tag);
    if (!t.cls->isA("Item")) bad(name + " is not an item type");
    std::string rev = a.need("revision");
    const TypeDef* rt = f.typeOf(rev);
    if (!rt->cls->isA("ItemRevision")) bad(rev + " is not a revision type");
    t.revisionType = rev;
    // Both options are optional; a present one must name a type whose class derives from Form, and
    // it fills masterFormType for "form" or revMasterFormType for "revform". For example,
    // "form=ItemMaster" sets masterFormType to "ItemMaster".
    for (const char* key : {"form", "revform"}) {
        if (!a.has(key)) continue;
        std::string form = a.opt(key);
        const TypeDef* ft = f.typeOf(form);
        if (!ft->cls->isA("Form")) bad(form + " is not a form type");
        (std::string(key) == "form" ? t.masterFormType : t.revMasterFormType) = form;
    }
}

// Declares a relation type. The class defaults to Relation and may be any subclass of it, but the
// parent type is always the type of the Relation class, whatever class is given.
void doRelation(Args& a, Fixture& f) {
    std::string name = a.word(0, "relation type");
    a.consumed(1);
    const ClassDef* cls = f.classOf("Relation");
    if (a.has("class")) {
        cls = f.classOf(a.opt("class"));
        if (!cls->isA("Relation")) bad(cls->name + " is not a relation class");
    }
    f.newType(name, cls, typeOfClass(f.classOf("Relation")), a.opt("display"));
}

// Takes four words, as in "deepcopy DocRevision Revise Attach copy": revision type, action,
// relation type, and copy or reference. Both types are checked by class; the action is kept as
// written without checking. Rules append in statement order, and a repeated rule is kept twice.
void doDeepCopy(Args& a, Fixture& f) {
    DeepCopyRule r;
    r.revisionType = a.word(0, "revision type");
    r.action = a.word(1, "action");
    r.relationType = a.word(2, "relation type");
    std::string how = a.word(3, "copy or reference");
    a.consumed(4);
    if (!f.typeOf(r.revisionType)->cls->isA("ItemRevision")) bad(r.revisionType + " is not a revision type");
    if (!f.typeOf(r.relationType)->cls->isA("Relation")) bad(r.relationType + " is not a relation type");
    if (how != "copy" && how != "reference") bad("expected copy or reference");
    r.copy = how == "copy";
    extension<ApplicationRules>().deepCopyRules.push_back(r);
}

// A form type whose fields are read from a file: each field name must fit
// the 27 characters (and terminator) of a field record.
void doFileForm(Args& a, Fixture& f) {
    std::string type = a.word(0, "form type");
    a.consumed(1);
    const TypeDef* t = f.typeOf(type);
    if (!t->cls->isA("Form")) bad(type + " is not a form type");
    // Only attributes declared by the form type's own class are measured; inherited ones, such as
    // those of Form itself, are not. A 28-character name is refused.
    for (const AttrDef& attr : t->cls->attrs)
        if (attr.declaringClass == t->cls->name && attr.name.size() > 27)
            bad("field " + attr.name + " is longer than 27 characters");
    // The set holds each type once, so naming a type on two lines adds it only once.
    extension<ApplicationRules>().fileFormTypes.insert(t->tag);
}

// Makes the unit directly in the store rather than through a platform call or as an owner. The
// name defaults to the symbol, so "uom kg" gives a unit whose symbol and name are both "kg".
void doUom(Args& a, Fixture& f) {
    std::string sym = a.word(0, "unit symbol");
    a.consumed(1);
    unclaimed("UnitOfMeasure", sym, "unit");
    Object& u = f.newObject("UnitOfMeasure");
    initValue(u, "symbol", std::vector<std::string>{sym});
    initValue(u, "name", std::vector<std::string>{a.opt("name", sym)});
}

void doFolder(Args& a, Fixture& f) {
    std::string label = f.objectLabel(a);
    tag_t made = 0;
    // FL_create runs inside asOwner so the folder belongs to the line's owner; placeObject then
    // records the label taken before creation against the new tag.
    f.asOwner(a, [&] { f.check(FL_create(a.need("name").c_str(), a.opt("desc").c_str(), &made), "folder"); });
    f.placeObject(a, label, made);
}

void doForm(Args& a, Fixture& f) {
    std::string label = f.objectLabel(a);
    tag_t made = 0;
    f.asOwner(a, [&] {
        f.check(FORM_create(a.need("name").c_str(), a.opt("desc").c_str(), a.need("type").c_str(), &made), "form");
    });
    f.placeObject(a, label, made);
}

void doRevision(Args& a, Fixture& f) {
    std::string label = f.objectLabel(a);
    // The item is resolved from its reference and checked by class before any call; the message
    // reuses the option's text.
    tag_t item = f.objectRef(a.need("item"));
    if (!find(item)->cls->isA("Item")) bad(a.opt("item") + " is not an item");
    std::string id = a.need("id");
    tag_t made = 0;
    f.asOwner(a, [&] {
        tag_t latest = 0;
        // The new revision is copied from the item's latest revision under the given id, both
        // calls made as the owner.
        f.check(ITEM_ask_latest_rev(item, &latest), "revision");
        f.check(ITEM_copy_rev(latest, id.c_str(), &made), "revision");
    });
    f.placeObject(a, label, made);
}

void doItem(Args& a, Fixture& f) {
    std::string label = f.objectLabel(a);
    tag_t made = 0;
    f.asOwner(a, [&] {
        OstraItem item;
        OstraItemRev rev;
        // Items of the site come with the master forms of their type.
        std::string id = a.need("id"), type = a.opt("type", "Item"), revId = a.opt("rev", "A");
        tag_t forms[2] = {0, 0};
        // Pass 0 asks the item's master form type and names the form by the item id; pass 1 asks
        // the revision master form type and names it by id plus revision id, so id "P100" with rev
        // "A" gives forms "P100" and "P100A". ERR_NOT_FOUND from either pass is tolerated, leaving
        // that form tag 0.
        for (int k = 0; k < 2; ++k) {
            char* formType = nullptr;
            int rc = k == 0 ? ITEM_ask_master_form_type(type.c_str(), &formType)
                            : ITEM_ask_rev_master_form_type(type.c_str(), &formType);
            if (rc == 0) rc = FORM_create((k == 0 ? id : id + revId).c_str(), "", formType, &forms[k]);
            // Runs on every path, including after a failed ask.
            SM_free(formType);
            if (rc && rc != ERR_NOT_FOUND) f.check(rc, "master form");
        }
        // The tolerated ERR_NOT_FOUND of a type without a master form would otherwise stay stored
        // when the item is created.
        ERROR_store_clear();
        f.check(OstraItem::create(id, a.opt("name"), type, revId, forms[0], forms[1], item, rev), "item");
        made = item.tag();
        Object* ro = find(rev.tag());
        // The description goes to both the item and its first revision.
        if (a.has("desc")) {
            initValue(*find(made), "object_desc", std::vector<std::string>{a.opt("desc")});
            initValue(*ro, "object_desc", std::vector<std::string>{a.opt("desc")});
        }
        // The unit is named by its symbol and found under the "uom:" label.
        if (a.has("uom")) initValue(*find(made), "uom_tag", std::vector<tag_t>{f.objectRef("uom:" + a.opt("uom"))});
        // Only the revision is saved and unlocked here, after its description is written.
        f.check(save(*ro), "cannot save");
        unlock(*ro);
        // These let later lines refer to the revision, which otherwise gets no label of its own.
        if (a.has("revlabel")) f.label(a.opt("revlabel"), rev.tag());
        if (a.has("revuid")) f.giveUid(*ro, a.opt("revuid"));
    });
    f.placeObject(a, label, made);
}

void doRelate(Args& a, Fixture& f) {
    tag_t p = f.objectRef(a.word(0, "@primary"));
    tag_t sec = f.objectRef(a.word(1, "@secondary"));
    std::string type = a.word(2, "relation type");
    a.consumed(3);
    const TypeDef* rt = f.typeOf(type);
    if (!rt->cls->isA("Relation")) bad(type + " is not a relation type");
    tag_t rel = 0;
    // Runs as the primary's owner; the save runs only when creation returned 0, and the first
    // nonzero code is what gets checked.
    f.check(f.asOwnerOf(p,
                        [&] {
                            int rc = GRM_create_relation(p, sec, rt->tag, 0, &rel);
                            return rc ? rc : GRM_save_relation(rel);
                        }),
            "relation");
}

void doSet(Args& a, Fixture& f) {
    tag_t t = f.objectRef(a.word(0, "@label"));
    a.consumed(1);
    Object* o = find(t);
    // Any positional word after the label is refused, so every value must come as property=value.
    for (const std::string& w : a.rest(1)) bad("expected property=value, not " + w);
    const TypeDef* td = typeDef(o->type);
    // An object whose type has no TypeDef takes none of the options, and no error is raised.
    if (!td) return;
    // Every option is a property of the object.
    for (tag_t desc : td->properties) {
        PropertyDescriptor& d = businessTypes().descriptors.at(desc);
        const std::string& k = d.m_name;
        // Options are read only through the type's descriptors, so an option naming no property is
        // never read.
        if (!a.has(k)) continue;
        // A single-valued property takes the whole option as one text; an array property splits it
        // into a list.
        std::vector<std::string> texts = d.m_arraySize == 1 ? std::vector<std::string>{a.opt(k)} : a.list(k);
        // Reference values are written as object labels and turned into the referenced object's
        // uid before parsing; empty texts are left empty.
        if (isReference(d.m_valueType))
            for (auto& text : texts)
                if (!text.empty()) text = find(f.objectRef(text))->uid;
        Value v;
        // Only stored attributes can be set; the value is then parsed, checked against the object
        // and written, each failure reported under the property's name.
        if (d.m_propertyType != PROP_attribute) bad(k + " is not a stored property");
        f.check(parseTexts(d, texts, &v), k);
        f.check(checkValue(*o, d, v, d.m_arraySize == 1), k);
        f.check(initValue(*o, k, std::move(v)), k);
    }
}

// Maps each statement keyword to its handler.
const Statement kStatements[] = {
    {"type", doType},
    {"itemtype", doItemType},
    {"relation", doRelation},
    {"deepcopy", doDeepCopy},
    {"fileform", doFileForm},
    {"uom", doUom},
    {"folder", doFolder, Needs::descriptors},
    {"item", doItem, Needs::descriptors},
    {"form", doForm, Needs::descriptors},
    {"revision", doRevision, Needs::descriptors},
    {"relate", doRelate},
    {"set", doSet, Needs::descriptors},
};

}  // namespace

site::Statements fixtureStatements() { return kStatements; }

}  // namespace vl::platform::aom
