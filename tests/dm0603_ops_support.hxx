#pragma once
// Shared helpers of the data management 2006_03 operation tests: requests as
// text, replies read back as objects, partial errors and property values.
#include "support/service_test.hxx"

#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "aom/item.hxx"
#include "kernel/pref.hxx"
#include "aom/grm.hxx"
#include "aom/test_objects.hxx"
#include "pom/store.hxx"
#include "sa/sa.hxx"
#include "sm/scoped_smptr.hxx"
#include "soa_server/utils.hxx"
#include "tag/tag.hxx"
#include "user_exits/user_exits.hxx"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dm0603 {

using Velmora::Soa::Common::Xml::XMLNode;

inline const char* const kService = "Core-2006-03-DataManagement";

using ::vl::test::uidOf;
inline unsigned int tagOf(const std::string& uid) { return Velmora::Soa::Internal::Server::Utils::uidToTag(uid); }

using ::vl::test::esc;
using ::vl::test::loginXml;

inline std::string ref(const std::string& element, unsigned int tag) {
    return "<" + element + " uid=\"" + esc(uidOf(tag)) + "\"/>";
}
inline std::string refUid(const std::string& element, const std::string& uid) {
    return "<" + element + " uid=\"" + esc(uid) + "\"/>";
}

inline std::vector<const XMLNode*> childrenNamed(const XMLNode& node, const std::string& name) {
    std::vector<const XMLNode*> out;
    for (const XMLNode* c : node.children())
        if (c->name() == name) out.push_back(c);
    return out;
}

inline std::string attrOr(const XMLNode& node, const std::string& name, const std::string& fallback = "") {
    const std::string* v = node.attr(name);
    return v ? *v : fallback;
}

struct PartialError {
    std::string clientId;
    std::string uid;
    int index = -1;  // -1 when the error has no index
    std::vector<int> codes;
    std::vector<std::string> messages;  // one per code
};

// One parsed reply: the root and its service data (the root itself for a
// bare service data reply).
struct Parsed {
    explicit Parsed(const std::string& text) : text(text), reply(text) {
        root = reply.root;
        sd = root->name() == "ServiceData" ? root : root->child("serviceData");
    }
    std::string text;
    vl::test::Reply reply;
    const XMLNode* root = nullptr;
    const XMLNode* sd = nullptr;

    bool ok() const { return sd != nullptr; }
    // The uids of one list of the service data ("createdObj", "updatedObj", "plainObj").
    std::vector<std::string> list(const std::string& name) const {
        std::vector<std::string> out;
        if (!sd) return out;
        for (const XMLNode* c : childrenNamed(*sd, name)) out.push_back(attrOr(*c, "uid"));
        return out;
    }
    std::vector<PartialError> errors() const {
        std::vector<PartialError> out;
        if (!sd) return out;
        for (const XMLNode* e : childrenNamed(*sd, "partialError")) {
            PartialError p;
            p.clientId = attrOr(*e, "clientId");
            p.uid = attrOr(*e, "uid");
            p.index = std::stoi(attrOr(*e, "clientIndex", "-1"));
            for (const XMLNode* v : childrenNamed(*e, "errorValue")) {
                p.codes.push_back(std::stoi(attrOr(*v, "code", "0")));
                p.messages.push_back(attrOr(*v, "message"));
            }
            out.push_back(p);
        }
        return out;
    }
    // The messages of every partial error, in reply order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const PartialError& e : errors()) out.insert(out.end(), e.messages.begin(), e.messages.end());
        return out;
    }
    std::vector<const XMLNode*> outputs() const { return childrenNamed(*root, "output"); }
    // The uid of an output's reference field ("folder", "item", "relation"...).
    static std::string outRef(const XMLNode& output, const std::string& field) {
        const XMLNode* r = output.child(field);
        return r ? attrOr(*r, "uid") : std::string("<missing>");
    }
    // Property values of a data object of the reply, by property name.
    std::map<std::string, std::vector<std::string>> properties(const std::string& uid) const {
        std::map<std::string, std::vector<std::string>> out;
        if (!sd) return out;
        for (const XMLNode* o : childrenNamed(*sd, "dataObject")) {
            if (attrOr(*o, "uid") != uid) continue;
            for (const XMLNode* p : childrenNamed(*o, "propertie")) {
                auto& values = out[attrOr(*p, "name")];
                for (const XMLNode* v : childrenNamed(*p, "value")) values.push_back(attrOr(*v, "value"));
            }
        }
        return out;
    }
    bool isException() const { return root->name().find("Exception") != std::string::npos; }
};

// The object a finder by name gives, looked up when called (after the test's
// site is loaded).
inline std::function<tag_t()> foundBy(int (*finder)(const char*, tag_t*), const char* name) {
    return [finder, name] {
        tag_t object = 0;
        EXPECT_EQ(finder(name, &object), 0) << name;
        return object;
    };
}

// The administrator's membership of dba, as DBA: the site's last one.
inline tag_t adminMembership() {
    tag_t dba = 0, admin = 0, role = 0, member = 0;
    EXPECT_EQ(SA_find_group("dba", &dba), 0);
    EXPECT_EQ(SA_find_user("admin", &admin), 0);
    EXPECT_EQ(SA_find_role("DBA", &role), 0);
    EXPECT_EQ(SA_find_groupmember(dba, admin, role, &member), 0);
    return member;
}

// A refused request: one partial error of that code and text, nothing
// deleted, and the store as `before` read it.
inline void expectRefused(const Parsed& r, int code, const std::string& message, const std::string& before) {
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{code});
    EXPECT_EQ(r.errors()[0].messages, std::vector<std::string>{message});
    EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
    EXPECT_EQ(vl::platform::STORE_dump(), before) << "the refused request changed the store";
}

// --- one property of an existing object, written by each call that writes it ---

// setProperties (the values as its list), setDisplayProperties (the first
// value as the display text) and createOrUpdateForms' update (the object as
// its formObject, saved).
enum class PropertyWrite { SetProperties, SetDisplayProperties, CreateOrUpdateForms };
inline constexpr PropertyWrite kPropertyWrites[] = {PropertyWrite::SetProperties, PropertyWrite::SetDisplayProperties,
                                                    PropertyWrite::CreateOrUpdateForms};

struct Request {
    const char* service;
    const char* operation;
    std::string xml;
};

inline Request propertyWrite(PropertyWrite how, const std::string& uid, const std::string& name,
                             const std::vector<std::string>& values) {
    std::string texts;
    switch (how) {
    case PropertyWrite::SetProperties:
        for (const auto& v : values) texts += "<stringVec value=\"" + esc(v) + "\"/>";
        return {"Core-2007-01-DataManagement", "setProperties",
                "<SetPropertiesInput>" + refUid("object", uid) + "<attribute key=\"" + esc(name) + "\"><value>" +
                    texts + "</value></attribute></SetPropertiesInput>"};
    case PropertyWrite::SetDisplayProperties:
        return {kService, "setDisplayProperties",
                "<SetDisplayPropertiesInput>" + refUid("object", uid) + "<attribute key=\"" + esc(name) +
                    "\" value=\"" + esc(values.empty() ? std::string() : values[0]) +
                    "\"/></SetDisplayPropertiesInput>"};
    case PropertyWrite::CreateOrUpdateForms:
        for (const auto& v : values) texts += "<value value=\"" + esc(v) + "\"/>";
        return {"Core-2007-01-DataManagement", "createOrUpdateForms",
                "<CreateOrUpdateFormsInput><info clientId=\"c\" saveDB=\"true\">" + refUid("formObject", uid) +
                    "<attributesMap key=\"" + esc(name) + "\">" + texts +
                    "</attributesMap></info></CreateOrUpdateFormsInput>"};
    }
    return {};
}

// --- store set-up ---

inline unsigned int newFolder(const std::string& name) {
    tag_t folder = 0;
    EXPECT_EQ(FL_create(name.c_str(), "", &folder), 0);
    EXPECT_EQ(AOM_save(folder), 0);
    EXPECT_EQ(AOM_refresh(folder, 0), 0);
    return folder;
}

inline unsigned int newObject(const std::string& type, const std::string& name) {
    tag_t object = 0;
    EXPECT_EQ(vl::platform::OBJ_create_workspace_object(type, name, &object), 0) << type;
    return object;
}

// The item of that id (the null tag for none), and its latest revision.
inline unsigned int itemWithId(const std::string& id) {
    tag_t item = 0;
    EXPECT_EQ(ITEM_find_item(id.c_str(), &item), 0) << id;
    return item;
}
inline unsigned int latestRevisionOf(const std::string& itemId) {
    tag_t revision = 0;
    EXPECT_EQ(ITEM_ask_latest_rev(itemWithId(itemId), &revision), 0) << itemId;
    return revision;
}

// The structure line (a PSOccurrence) that places `child`: the site has one.
inline unsigned int structureLineOf(unsigned int child) {
    int count = 0;
    scoped_smptr<int> levels;
    scoped_smptr<tag_t> referencers;
    scoped_smptr<char*> how;
    EXPECT_EQ(WSOM_where_referenced(child, 1, &count, &levels, &referencers, &how), 0);
    unsigned int found = 0;
    for (int i = 0; i < count; ++i)
        if (std::string(how[i]) == "child") {
            EXPECT_EQ(found, 0u) << "one line places it";
            found = referencers[i];
        }
    EXPECT_NE(found, 0u) << "no line places it";
    return found;
}

// Whether the tag names a live object.
inline bool alive(unsigned int object) { return object != 0 && Tag::isValid(object) == 0; }

// A saved relation of the named type, made by the session.
inline unsigned int relate(unsigned int primary, unsigned int secondary, const char* type) {
    tag_t relationType = 0, relation = 0;
    EXPECT_EQ(GRM_find_relation_type(type, &relationType), 0) << type;
    EXPECT_EQ(GRM_create_relation(primary, secondary, relationType, 0, &relation), 0) << type;
    EXPECT_EQ(GRM_save_relation(relation), 0) << type;
    return relation;
}

// The same made as the site loader makes one, asking nothing of the session
// nor of the two objects: what no request can make (a master form of any
// class), for a later call to meet.
inline unsigned int relateInStore(unsigned int primary, unsigned int secondary, const char* type) {
    bool& loading = vl::platform::store::S().loading;
    loading = true;
    const unsigned int relation = relate(primary, secondary, type);
    loading = false;
    return relation;
}

// The owner's master form (the null tag for none).
inline unsigned int masterFormOf(unsigned int owner) {
    tag_t type = 0;
    EXPECT_EQ(GRM_find_relation_type("OSTRA_master_form", &type), 0);
    int count = 0;
    scoped_smptr<tag_t> forms;
    EXPECT_EQ(GRM_list_secondary_objects_only(owner, type, &count, &forms), 0);
    return count ? forms[0] : 0;
}

inline std::vector<unsigned int> contentsOf(unsigned int folder) {
    int count = 0;
    scoped_smptr<tag_t> refs;
    EXPECT_EQ(FL_ask_references(folder, 0, &count, &refs), 0);
    return std::vector<unsigned int>(refs.get(), refs.get() + count);
}

// The default id exits behind hooks: `beforeItemId` sees each item before
// its new id is made, and a code it returns fails that call; `beforeRevisionId`
// sees the item of each new revision id. The caller resets the exits.
inline void setIdExitHooks(std::function<int(tag_t item)> beforeItemId,
                           std::function<void(tag_t item)> beforeRevisionId) {
    vl::platform::UserExits defaults = vl::platform::USER_default_exits();
    vl::platform::UserExits hooked;
    hooked.newItemId = [defaults, beforeItemId](tag_t item, tag_t type, bool* m, std::string* id) {
        if (int rc = beforeItemId(item)) return rc;
        return defaults.newItemId(item, type, m, id);
    };
    hooked.newRevisionId = [defaults, beforeRevisionId](tag_t item, tag_t type, bool* m, std::string* id) {
        beforeRevisionId(item);
        return defaults.newRevisionId(item, type, m, id);
    };
    vl::platform::USER_set_exits(hooked);
}

// A string preference as the session reads it.
inline void setPref(const std::string& name, const std::vector<std::string>& values) {
    std::vector<const char*> texts;
    for (const auto& v : values) texts.push_back(v.c_str());
    ASSERT_EQ(PREF_set_search_scope(OSTRA_preference_all_preferences), 0);
    ASSERT_EQ(PREF_set_char_values(name.c_str(), static_cast<int>(texts.size()), texts.data()), 0) << name;
}

using vl::test::readFile;

// Request tests on the default site with some statements of their own
// appended; the default site is loaded again afterwards so that later tests
// find it as they expect.
class ExtendedSiteTest : public vl::test::ServiceTest {
protected:
    explicit ExtendedSiteTest(std::string extra) : m_extra(std::move(extra)) {}
    void SetUp() override {
        vl::test::loadDefaultSite();
        std::string error;
        ASSERT_EQ(vl::platform::SITE_load_text(readFile(VL_DEFAULT_SITE) + "\n" + m_extra, "dm0603-extended", &error), 0)
            << error;
        ServiceTest::SetUp();
    }
    void TearDown() override {
        ServiceTest::TearDown();
        std::string error;
        EXPECT_EQ(vl::platform::SITE_load(VL_DEFAULT_SITE, &error), 0) << error;
    }

private:
    std::string m_extra;
};

}  // namespace dm0603
