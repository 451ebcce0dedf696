// A value a client sends is stored as sent or refused, never stored as
// something else: "::" splits only list properties, a one-character
// property takes one byte, a decimal reads back as the number sent (a
// refused number says why), a logical reads alike on every path, a date
// with a text after it is refused, a description meets its limit on every
// create, an id is neither blank nor holds a control character nor has
// blanks (Unicode ones too) around it, validation judges an id as creation
// does, and revision ids are numbered only for items. Refused values leave
// nothing made or changed.
#include "dm0603_ops_support.hxx"

#include "aom/form.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "pom/test_seams.hxx"
#include "propdesc/property_descriptor.hxx"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

const char* const kService0701 = "Core-2007-01-DataManagement";
const char* const kService0706 = "Core-2007-06-DataManagement";

std::string textOf(unsigned int object, const char* property) {
    scoped_smptr<char> value;
    EXPECT_EQ(AOM_UIF_ask_value(object, property, &value), 0) << property;
    return value.get() ? value.get() : "";
}

// One createItems input: an item of type "Item", its item master form's
// attributes in request order.
struct ItemIn {
    ItemIn(std::string c, std::string i, std::string r = "A", std::vector<std::pair<std::string, std::string>> f = {})
        : clientId(std::move(c)), itemId(std::move(i)), revId(std::move(r)), form(std::move(f)) {}
    std::string clientId, itemId, revId;
    std::vector<std::pair<std::string, std::string>> form;
};

std::string createItems(const std::vector<ItemIn>& inputs) {
    std::string xml = "<CreateItemsInput>";
    for (const ItemIn& in : inputs) {
        xml += "<propertie clientId=\"" + esc(in.clientId) + "\" itemId=\"" + esc(in.itemId) + "\" revId=\"" +
               esc(in.revId) + "\">";
        if (!in.form.empty()) {
            xml += "<extendedAttribute objectType=\"ItemMaster\">";
            for (const auto& [k, v] : in.form) xml += "<attribute key=\"" + esc(k) + "\" value=\"" + esc(v) + "\"/>";
            xml += "</extendedAttribute>";
        }
        xml += "</propertie>";
    }
    return xml + "</CreateItemsInput>";
}

class ValuesTest : public ExtendedSiteTest {
protected:
    // The default site, with lines of the test's own after it.
    explicit ValuesTest(std::string extra = "") : ExtendedSiteTest(std::move(extra)) {}

    // The values getProperties reads back for one property of an object.
    static std::vector<std::string> readBack(const std::string& uid, const std::string& property) {
        Parsed read(invoke(kService, "getProperties",
                           "<GetPropertiesInput>" + refUid("object", uid) + "<attribute value=\"" + esc(property) +
                               "\"/></GetPropertiesInput>"));
        EXPECT_TRUE(read.errors().empty()) << read.text;
        return read.properties(uid)[property];
    }

    // getProperties' display text of one property of an object.
    static std::string uiValueOf(const std::string& uid, const std::string& property) {
        Parsed read(invoke(kService, "getProperties",
                           "<GetPropertiesInput>" + refUid("object", uid) + "<attribute value=\"" + esc(property) +
                               "\"/></GetPropertiesInput>"));
        for (const XMLNode* o : childrenNamed(*read.sd, "dataObject"))
            for (const XMLNode* p : childrenNamed(*o, "propertie"))
                if (attrOr(*o, "uid") == uid && attrOr(*p, "name") == property) return attrOr(*p, "uiValue");
        ADD_FAILURE() << property << " not read: " << read.text;
        return {};
    }

    // A saved, unlocked item master form, not in any folder.
    static unsigned int heldForm() {
        tag_t form = 0;
        EXPECT_EQ(FORM_create("Held", "", "ItemMaster", &form), 0);
        EXPECT_EQ(AOM_save(form), 0);
        EXPECT_EQ(AOM_refresh(form, 0), 0);
        return form;
    }

    // setProperties and setDisplayProperties of one text on one object.
    static Parsed setTyped(unsigned int object, const std::string& property, const std::string& value) {
        return Parsed(invoke(kService0701, "setProperties",
                             "<SetPropertiesInput>" + ref("object", object) + "<attribute key=\"" + esc(property) +
                                 "\"><value><stringVec value=\"" + esc(value) +
                                 "\"/></value></attribute></SetPropertiesInput>"));
    }
    static Parsed setDisplayed(unsigned int object, const std::string& property, const std::string& value) {
        return Parsed(invoke(kService, "setDisplayProperties",
                             "<SetDisplayPropertiesInput>" + ref("object", object) + "<attribute key=\"" +
                                 esc(property) + "\" value=\"" + esc(value) + "\"/></SetDisplayPropertiesInput>"));
    }

    // A refused input: one partial error, under `key` (a client id or a
    // uid), whose last code is `code` and whose messages mention `mentioned`.
    static void expectRefused(const Parsed& r, const std::string& key, int code, const std::string& mentioned) {
        ASSERT_TRUE(r.ok()) << r.text;
        const auto errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_TRUE(errors[0].clientId == key || errors[0].uid == key) << r.text;
        ASSERT_FALSE(errors[0].codes.empty());
        EXPECT_EQ(errors[0].codes.back(), code) << r.text;
        bool found = false;
        for (const std::string& m : errors[0].messages) found = found || m.find(mentioned) != std::string::npos;
        EXPECT_TRUE(found) << "no message mentions " << mentioned << ": " << r.text;
    }

    // A refused write: one partial error, under `key` (a uid or a client
    // id), with these codes, whose first message says `said`.
    static void expectRefusedSaying(const Parsed& r, const std::string& key, const std::vector<int>& codes,
                                    const std::string& said) {
        const std::vector<PartialError> errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_TRUE(errors[0].uid == key || errors[0].clientId == key) << r.text;
        EXPECT_EQ(errors[0].codes, codes) << r.text;
        ASSERT_FALSE(errors[0].messages.empty());
        EXPECT_NE(errors[0].messages[0].find(said), std::string::npos) << r.text;
    }

    // setProperties of one text on one object: taken, or refused with
    // `refused`, which the operation's own code follows.
    static void expectSet(unsigned int object, const std::string& property, const std::string& value, int refused) {
        Parsed set = setTyped(object, property, value);
        if (!refused) {
            EXPECT_TRUE(set.errors().empty()) << set.text;
            return;
        }
        ASSERT_EQ(set.errors().size(), 1u) << set.text;
        EXPECT_EQ(set.errors()[0].codes, (std::vector<int>{refused, P::ERR_SET_PROPERTY_FAILED}));
        expectRefused(set, uidOf(object), P::ERR_SET_PROPERTY_FAILED, property);
    }
};

// createItems' form values: "::" splits a list property's values; a
// one-value property takes the whole text, which then meets the property's
// own type and limits. A list with an empty value before others is refused.
// A refused value refuses its input whole: nothing made, and the item id is
// free for the next input.
TEST_F(ValuesTest, ListSeparatorSplitsOnlyListProperties) {
    struct Case {
        std::string property, value;
        std::vector<std::string> stored;  // read back; unused when refused
        int refused = 0;
    };
    const std::vector<Case> cases = {
        {"project_code", "ISO::9001", {"ISO::9001"}},
        {"project_code", "see http://x::y", {"see http://x::y"}},
        {"keywords", "steel::bracket", {"steel", "bracket"}},
        {"keywords", "a::", {"a"}},
        {"keywords", "a:::b", {"a", ":b"}},
        {"keywords", "a::::b", {}, P::ERR_EMPTY_LIST_VALUE},
        {"keywords", "::a", {}, P::ERR_EMPTY_LIST_VALUE},
        {"project_code", "ABCDEFGHIJKLMNOP::QRSTUVWXYZ012345", {}, P::ERR_STRING_TOO_LONG},  // 34 bytes whole
        {"grade", "A::B", {}, P::ERR_BAD_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property + "=" + c.value);
        P::SITE_reset();
        const long before = P::STORE_object_count();
        ItemIn refusedOrNot{"v", "V-1", "A", {{c.property, c.value}}};
        if (c.refused) {
            Parsed r(invoke(kService, "createItems", createItems({refusedOrNot, {"next", "V-1"}})));
            expectRefused(r, "v", c.refused, c.property);
            std::vector<std::string> answered;
            for (const XMLNode* o : r.outputs()) answered.push_back(attrOr(*o, "clientId"));
            EXPECT_EQ(answered, std::vector<std::string>{"next"}) << r.text;
            EXPECT_EQ(r.list("createdObj").size(), 2u) << "the next input's item and revision only";
            EXPECT_EQ(P::STORE_object_count(), before + 2) << "the refused input's form is gone";
            continue;
        }
        Parsed r(invoke(kService, "createItems", createItems({refusedOrNot})));
        ASSERT_TRUE(r.errors().empty()) << r.text;
        const auto created = r.list("createdObj");
        ASSERT_EQ(created.size(), 3u) << r.text;  // item, revision, item master form
        EXPECT_EQ(readBack(created[2], c.property), c.stored);
        EXPECT_GT(P::STORE_object_count(), before);
    }
}

// A one-character property takes a text of one byte, through every call
// that sets it from text; a longer text (a word, a two-byte character) is
// refused, naming the property, and the value held stays.
TEST_F(ValuesTest, OneCharacterPropertyTakesOneByte) {
    tag_t held = 0;  // an existing form holding grade "A"
    ASSERT_EQ(FORM_create("Held", "", "ItemMaster", &held), 0);
    ASSERT_EQ(AOM_set_value_char(held, "grade", 'A'), 0);
    ASSERT_EQ(AOM_save(held), 0);
    ASSERT_EQ(AOM_refresh(held, 0), 0);

    int n = 0;
    for (const std::string value : {"Bogus", "\xC3\xA9", "B"}) {
        const bool fits = value.size() == 1;
        SCOPED_TRACE(value);

        expectSet(held, "grade", value, fits ? 0 : P::ERR_BAD_VALUE);
        EXPECT_EQ(readBack(uidOf(held), "grade"), std::vector<std::string>{fits ? value : "A"});

        const std::string id = "G-" + std::to_string(++n);
        Parsed item(invoke(kService, "createItems", createItems({{"g", id, "A", {{"grade", value}}}})));
        if (fits) {
            ASSERT_TRUE(item.errors().empty()) << item.text;
            ASSERT_EQ(item.list("createdObj").size(), 3u) << item.text;  // item, revision, item master form
            EXPECT_EQ(readBack(item.list("createdObj")[2], "grade"), std::vector<std::string>{value});
        } else {
            expectRefused(item, "g", P::ERR_BAD_VALUE, "grade");
            EXPECT_EQ(itemWithId(id), 0u);
        }

        Parsed form(invoke(kService0701, "createOrUpdateForms",
                           "<CreateOrUpdateFormsInput><info clientId=\"f\" saveDB=\"true\" name=\"F\" "
                           "formType=\"ItemMaster\"><attributesMap key=\"grade\"><value value=\"" +
                               esc(value) + "\"/></attributesMap></info></CreateOrUpdateFormsInput>"));
        ASSERT_EQ(form.outputs().size(), 1u) << form.text;
        const std::string made = Parsed::outRef(*form.outputs()[0], "form");
        if (fits) {
            EXPECT_TRUE(form.errors().empty()) << form.text;
        } else {
            expectRefused(form, made, P::ERR_BAD_VALUE, "grade");
        }
        EXPECT_EQ(readBack(made, "grade"), fits ? std::vector<std::string>{value} : std::vector<std::string>{});
    }
    // The display-value call already refused such texts; it agrees.
    Parsed display(invoke(kService, "setDisplayProperties",
                          "<SetDisplayPropertiesInput>" + ref("object", held) +
                              "<attribute key=\"grade\" value=\"Bogus\"/></SetDisplayPropertiesInput>"));
    ASSERT_EQ(display.errors().size(), 1u) << display.text;
    EXPECT_EQ(display.errors()[0].codes, std::vector<int>{P::ERR_BAD_VALUE});
}

// A decimal reads back as the number stored, in its value and its display
// text, whichever call set it: the first of 15, 16 or 17 digits that reads
// back as that double, so a number that 15 digits hold keeps its text and no
// two stored numbers read alike. A subnormal number is as finite as any
// other, and the text shown is taken back as the same number.
TEST_F(ValuesTest, DecimalsReadBackAsTheNumberSent) {
    struct Case {
        std::string sent, shown;
    };
    const std::vector<Case> cases = {
        {"0.30000000000000004", "0.30000000000000004"},
        {"1.0000000000000002", "1.0000000000000002"},
        {"9007199254740993", "9007199254740992"},  // the double that holds it
        {"123456789.123456789", "123456789.12345679"},
        {"2.5", "2.5"},
        {"100000", "100000"},
        {"0.0001", "0.0001"},
        {"0.1", "0.1"},
        {"-0.30000000000000004", "-0.30000000000000004"},
        {"-7.25", "-7.25"},
        {"-0", "-0"},
        {"2.2250738585072014e-308", "2.2250738585072014e-308"},  // the least normal double
        {"1e-300", "1e-300"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},  // the greatest
        {"1e300", "1e+300"},
        // Subnormal: finite, though below the least normal double.
        {"5e-324", "4.94065645841247e-324"},  // the least
        {"4.9406564584124654e-324", "4.94065645841247e-324"},
        {"-5e-324", "-4.94065645841247e-324"},
        {"1e-310", "9.99999999999997e-311"},
        {"2.2250738585072009e-308", "2.225073858507201e-308"},  // the greatest
        // The grammar as it is read: a sign, a point at either end, leading
        // zeros; a zero stays a zero however small its exponent.
        {"+3", "3"},
        {".5", "0.5"},
        {"5.", "5"},
        {"007", "7"},
        {"0.0", "0"},
        {"0e-400", "0"},
    };
    const unsigned int held = heldForm();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        ASSERT_EQ(std::strtod(c.shown.c_str(), nullptr), std::strtod(c.sent.c_str(), nullptr)) << "the table";
        auto expectShown = [&](const std::string& uid, const char* how) {
            EXPECT_EQ(readBack(uid, "weight"), std::vector<std::string>{c.shown}) << how;
            EXPECT_EQ(uiValueOf(uid, "weight"), c.shown) << how;
        };

        expectSet(held, "weight", c.sent, 0);
        expectShown(uidOf(held), "setProperties");
        expectSet(held, "weight", c.shown, 0);
        expectShown(uidOf(held), "the text shown, sent back");

        ASSERT_EQ(setTyped(held, "weight", "1").errors().size(), 0u);
        Parsed display = setDisplayed(held, "weight", c.sent);
        EXPECT_TRUE(display.errors().empty()) << display.text;
        expectShown(uidOf(held), "setDisplayProperties");

        Parsed item(invoke(kService, "createItems",
                           createItems({{"w", "W-" + std::to_string(++n), "A", {{"weight", c.sent}}}})));
        ASSERT_TRUE(item.errors().empty()) << item.text;
        ASSERT_EQ(item.list("createdObj").size(), 3u) << item.text;  // item, revision, item master form
        expectShown(item.list("createdObj")[2], "createItems");
    }
}

// A number text that is no number of the property's kind is refused with
// 990005 on every path, and the message says why: out of range (a decimal
// that overflows or rounds to zero, a whole number beyond int) or not such a
// number at all. The value held stays; createItems makes nothing.
TEST_F(ValuesTest, RefusedNumbersSayWhy) {
    struct Case {
        std::string property, sent, why;
    };
    const std::string range = "is out of range", decimal = "is not a decimal number", whole = "is not a whole number";
    const std::vector<Case> cases = {
        {"weight", "1e400", range},   {"weight", "-1e400", range},      {"weight", "1e-400", range},
        {"weight", "-1e-400", range}, {"weight", "2e-324", range},      {"weight", "0x10", decimal},
        {"weight", "nan", decimal},   {"weight", "1e", decimal},        {"weight", ".", decimal},
        {"weight", "5e-324x", decimal}, {"quantity", "99999999999", range}, {"quantity", "-2147483649", range},
        {"quantity", "12abc", whole}, {"quantity", "1.5", whole},       {"quantity", "1e3", whole},
    };
    const std::string site =
        readFile(VL_DEFAULT_SITE) + "\nform @held type=ItemMaster name=Held uid=HeldForm\nset @held weight=1 quantity=1\n";
    std::string error;
    ASSERT_EQ(P::SITE_load_text(site, "numbers.site", &error), 0) << error;
    const unsigned int held = tagOf("HeldForm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property + "=" + c.sent);
        const std::string said = "\"" + c.sent + "\" " + c.why;
        auto expectSaid = [&](const Parsed& r, const std::string& key, std::vector<int> codes, const char* how) {
            SCOPED_TRACE(how);
            expectRefusedSaying(r, key, codes, said);
        };

        expectSaid(setTyped(held, c.property, c.sent), uidOf(held), {P::ERR_BAD_VALUE, P::ERR_SET_PROPERTY_FAILED},
                   "setProperties");
        expectSaid(setDisplayed(held, c.property, c.sent), uidOf(held), {P::ERR_BAD_VALUE}, "setDisplayProperties");
        EXPECT_EQ(readBack("HeldForm", c.property), std::vector<std::string>{"1"});

        const long before = P::STORE_object_count();
        Parsed item(invoke(kService, "createItems", createItems({{"n", "N-1", "A", {{c.property, c.sent}}}})));
        expectSaid(item, "n", {P::ERR_BAD_VALUE}, "createItems");
        EXPECT_EQ(P::STORE_object_count(), before);

        Parsed form(invoke(kService0701, "createOrUpdateForms",
                           "<CreateOrUpdateFormsInput><info clientId=\"f\" saveDB=\"true\" name=\"F\" "
                           "formType=\"ItemMaster\"><attributesMap key=\"" +
                               c.property + "\"><value value=\"" + esc(c.sent) +
                               "\"/></attributesMap></info></CreateOrUpdateFormsInput>"));
        ASSERT_EQ(form.outputs().size(), 1u) << form.text;
        const std::string made = Parsed::outRef(*form.outputs()[0], "form");
        expectSaid(form, made, {P::ERR_BAD_VALUE}, "createOrUpdateForms");
        EXPECT_EQ(readBack(made, c.property), std::vector<std::string>{});

        EXPECT_NE(P::SITE_load_text(site + "set @held " + c.property + "=" + c.sent + "\n", "numbers.site", &error), 0);
        EXPECT_NE(error.find(said), std::string::npos) << error;
    }
}

// A date is one of its written forms, whole: "YYYY-MM-DD", or
// "YYYY-MM-DDTHH:MM:SS" with optional fractional seconds and zone, both
// ignored. A text after it is refused on every call that parses a date,
// naming the text, and the date held stays; createItems makes nothing.
TEST_F(ValuesTest, DateWithATextAfterItIsRefused) {
    const std::string before = "2020-01-02T03:04:05";
    struct Case {
        std::string sent, stored;  // stored: empty when refused
    };
    const std::vector<Case> cases = {
        {"2024-05-06", "2024-05-06T00:00:00"},
        {"2024-05-06T07:08:09", "2024-05-06T07:08:09"},
        {"2024-05-06T07:08:09Z", "2024-05-06T07:08:09"},
        {"2024-05-06T07:08:09.123+02:00", "2024-05-06T07:08:09"},
        {"2024-05-06T07:08:09.5-05:30", "2024-05-06T07:08:09"},
        {"2024-05-06T07:08:09junk; DROP", ""},
        {"2024-05-06T07:08:09+99:99xyz", ""},
        {"2024-05-06T07:08:09+99:99", ""},
        {"2024-05-06T07:08:09+02:00junk", ""},
        {"2024-05-06T07:08:09+0200", ""},
        {"2024-05-06T07:08:09Z ", ""},
        {"2024-05-06T07:08:09ZZ", ""},
        {"2024-05-06T07:08:09.", ""},
        {"2024-05-06T07:08:09.1.2", ""},
        {"2024-05-06Z ", ""},
        {"2024-05-06Z", ""},  // a zone belongs to a time
        {"2024-05-06 ", ""},
        {"2024-05-06T07:08", ""},
        {"+024-05-06", ""},
        {"2024-+5-06", ""},
        {"2024-05-06T 7:08:09", ""},
    };
    const unsigned int held = heldForm();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        const bool refused = c.stored.empty();
        auto expectRefusedNaming = [&](const Parsed& r, const std::string& key, std::vector<int> codes) {
            expectRefusedSaying(r, key, codes, "\"" + c.sent + "\"");
        };

        ASSERT_TRUE(setTyped(held, "review_date", before).errors().empty());
        Parsed typed = setTyped(held, "review_date", c.sent);
        if (refused)
            expectRefusedNaming(typed, uidOf(held), {P::ERR_BAD_VALUE, P::ERR_SET_PROPERTY_FAILED});
        else
            EXPECT_TRUE(typed.errors().empty()) << typed.text;
        EXPECT_EQ(readBack(uidOf(held), "review_date"), std::vector<std::string>{refused ? before : c.stored});

        ASSERT_TRUE(setTyped(held, "review_date", before).errors().empty());
        Parsed display = setDisplayed(held, "review_date", c.sent);
        if (refused)
            expectRefusedNaming(display, uidOf(held), {P::ERR_BAD_VALUE});
        else
            EXPECT_TRUE(display.errors().empty()) << display.text;
        EXPECT_EQ(readBack(uidOf(held), "review_date"), std::vector<std::string>{refused ? before : c.stored});

        const std::string id = "D-" + std::to_string(++n);
        const long objects = P::STORE_object_count();
        Parsed item(invoke(kService, "createItems", createItems({{"d", id, "A", {{"review_date", c.sent}}}})));
        if (refused) {
            expectRefusedNaming(item, "d", {P::ERR_BAD_VALUE});
            EXPECT_TRUE(item.list("createdObj").empty()) << item.text;
            EXPECT_EQ(itemWithId(id), 0u);
            EXPECT_EQ(P::STORE_object_count(), objects);
        } else {
            ASSERT_TRUE(item.errors().empty()) << item.text;
            ASSERT_EQ(item.list("createdObj").size(), 3u) << item.text;
            EXPECT_EQ(readBack(item.list("createdObj")[2], "review_date"), std::vector<std::string>{c.stored});
        }
    }
}

// A site fixture's values meet the same rules: a date with a text after it
// is refused wherever a line gives one (an object's value, a list's entry, a
// rule's initial value), naming the text. A list's entries and a rule's
// initial values are kept as the property shows them, so a decimal matches
// its entry however the line wrote it.
TEST_F(ValuesTest, SiteFixtureValuesMeetTheSameRules) {
    const std::string site = readFile(VL_DEFAULT_SITE) + "\nform @held type=ItemMaster name=Held uid=HeldForm\n";
    struct Case {
        std::string line, text;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"set @held review_date=\"{}\"", "2024-05-06T07:08:09junk; DROP", true},
        {"set @held review_date=\"{}\"", "2024-05-06T07:08:09.123+02:00", false},
        {"lov Reviews date values=\"{}\"", "2024-05-06T07:08:09+99:99xyz", true},
        {"lov Reviews date values=\"{}\"", "2024-05-06T07:08:09Z", false},
        {"prop ItemMaster review_date initial=\"{}\"", "2024-05-06Z ", true},
        {"prop ItemMaster review_date initial=\"{}\"", "2024-05-06", false},
        {"prop ItemMaster weight initial=\"{}\"", "0.3x", true},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        line.replace(line.find("{}"), 2, c.text);
        SCOPED_TRACE(line);
        std::string error;
        const int rc = P::SITE_load_text(site + line + "\n", "values.site", &error);
        if (c.refused) {
            EXPECT_NE(rc, 0);
            EXPECT_NE(error.find("\"" + c.text + "\""), std::string::npos) << error;
        } else {
            EXPECT_EQ(rc, 0) << error;
        }
    }

    std::string error;
    ASSERT_EQ(P::SITE_load_text(site + "set @held review_date=2024-05-06T07:08:09Z\n"
                                       "lov Weights double values=2.50,1e2,0.30000000000000004 exhaustive\n"
                                       "prop ItemMaster weight lov=Weights initial=2.500\n",
                                "values.site", &error),
              0)
        << error;
    EXPECT_EQ(readBack("HeldForm", "review_date"), std::vector<std::string>{"2024-05-06T07:08:09"});
    Parsed lov(invoke("Core-2007-06-LOV", "getAttachedLOVs",
                      "<GetAttachedLOVsInput><input typeName=\"ItemMaster\"><propName value=\"weight\"/></input>"
                      "</GetAttachedLOVsInput>"));
    ASSERT_EQ(lov.list("plainObj").size(), 1u) << lov.text;
    EXPECT_EQ(readBack(lov.list("plainObj")[0], "lov_values"),
              (std::vector<std::string>{"2.5", "100", "0.30000000000000004"}));
    // A new master form takes the initial value; the list admits each entry
    // however it is written, and nothing else.
    Parsed item(invoke(kService, "createItems", createItems({{"w", "W-1", "A", {{"project_code", "P"}}}})));
    ASSERT_EQ(item.list("createdObj").size(), 3u) << item.text;
    const unsigned int form = tagOf(item.list("createdObj")[2]);
    EXPECT_EQ(readBack(uidOf(form), "weight"), std::vector<std::string>{"2.5"});
    for (const std::string taken : {"100", "1e2", "0.30000000000000004", "2.50"}) {
        SCOPED_TRACE(taken);
        expectSet(form, "weight", taken, 0);
    }
    expectSet(form, "weight", "0.3", P::ERR_NOT_IN_LOV);
    EXPECT_EQ(readBack(uidOf(form), "weight"), std::vector<std::string>{"2.5"});
    ASSERT_EQ(P::SITE_load(VL_DEFAULT_SITE, &error), 0) << error;
}

// A form type with a logical: the revision master form of SignedPart, whose
// item SGN-1 the site holds, and one form of it held alone.
const char* const kSignOffSite = R"(
class SignOffForm Form
attr SignOffForm signed_off logical
type SignedPart Item
itemtype SignedPart revision=ItemRevision form=ItemMaster revform=SignOffForm
item @signed id=SGN-1 type=SignedPart name="Signed"
form @held type=SignOffForm name=Held uid=HeldForm
)";

class LogicalValuesTest : public ValuesTest {
protected:
    LogicalValuesTest() : ValuesTest(kSignOffSite) {}
};

// A logical text reads alike on every path that takes one: setProperties,
// setDisplayProperties, createItems' form attributes, revise's form
// properties, createOrUpdateForms and a site fixture's line. It is 1, true,
// True, TRUE, yes or Yes, or their opposites; any other spelling is refused
// with 990005, naming the text and what a logical is, and nothing changes.
TEST_F(LogicalValuesTest, EveryPathReadsALogicalAlike) {
    struct Case {
        std::string sent, stored;  // stored: "1" or "0"; empty when refused
    };
    const std::vector<Case> cases = {
        {"1", "1"}, {"true", "1"}, {"True", "1"}, {"TRUE", "1"}, {"yes", "1"}, {"Yes", "1"},
        {"0", "0"}, {"false", "0"}, {"False", "0"}, {"FALSE", "0"}, {"no", "0"}, {"No", "0"},
        {"tRuE", ""}, {"YES", ""}, {"nO", ""}, {"y", ""}, {"on", ""}, {"2", ""}, {" true", ""}, {"true ", ""},
    };
    const std::string site = readFile(VL_DEFAULT_SITE) + "\n" + kSignOffSite;
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.sent + "\"");
        const bool refused = c.stored.empty();
        const std::string said = "\"" + c.sent + "\" is not a logical value";
        const std::vector<std::string> unset, stored = {c.stored};
        auto expectTaken = [&](const Parsed& r, const std::string& key, std::vector<int> codes, const char* how) {
            SCOPED_TRACE(how);
            if (refused)
                expectRefusedSaying(r, key, codes, said);
            else
                EXPECT_TRUE(r.errors().empty()) << r.text;
        };
        P::SITE_reset();
        const unsigned int held = tagOf("HeldForm");
        const std::string before = c.stored == "1" ? "0" : "1";

        ASSERT_TRUE(setTyped(held, "signed_off", before).errors().empty());
        expectTaken(setTyped(held, "signed_off", c.sent), uidOf(held),
                    {P::ERR_BAD_VALUE, P::ERR_SET_PROPERTY_FAILED}, "setProperties");
        EXPECT_EQ(readBack("HeldForm", "signed_off"), refused ? std::vector<std::string>{before} : stored);

        ASSERT_TRUE(setTyped(held, "signed_off", before).errors().empty());
        expectTaken(setDisplayed(held, "signed_off", c.sent), uidOf(held), {P::ERR_BAD_VALUE}, "setDisplayProperties");
        EXPECT_EQ(readBack("HeldForm", "signed_off"), refused ? std::vector<std::string>{before} : stored);

        const long objects = P::STORE_object_count();
        Parsed item(invoke(kService, "createItems",
                           "<CreateItemsInput><propertie clientId=\"c\" type=\"SignedPart\" itemId=\"SGN-2\" "
                           "revId=\"A\"><extendedAttribute objectType=\"SignOffForm\"><attribute key=\"signed_off\" "
                           "value=\"" + esc(c.sent) + "\"/></extendedAttribute></propertie></CreateItemsInput>"));
        expectTaken(item, "c", {P::ERR_BAD_VALUE}, "createItems");
        if (refused) {
            EXPECT_EQ(P::STORE_object_count(), objects);
        } else {
            ASSERT_EQ(item.list("createdObj").size(), 3u) << item.text;  // item, revision, its master form
            EXPECT_EQ(readBack(item.list("createdObj")[2], "signed_off"), stored);
        }

        Parsed revised(invoke(kService, "revise",
                              "<ReviseInput><input>" + ref("key", latestRevisionOf("SGN-1")) +
                                  "<value revId=\"B\"><extendedAttribute key=\"signed_off\" value=\"" + esc(c.sent) +
                                  "\"/></value></input></ReviseInput>"));
        ASSERT_EQ(revised.list("createdObj").size(), 2u) << revised.text;  // the revision, its master form
        const std::string revisedForm = revised.list("createdObj")[1];
        expectTaken(revised, revisedForm, {P::ERR_BAD_VALUE}, "revise");
        EXPECT_EQ(readBack(revisedForm, "signed_off"), refused ? unset : stored);

        Parsed form(invoke(kService0701, "createOrUpdateForms",
                           "<CreateOrUpdateFormsInput><info clientId=\"f\" saveDB=\"true\" name=\"F\" "
                           "formType=\"SignOffForm\"><attributesMap key=\"signed_off\"><value value=\"" +
                               esc(c.sent) + "\"/></attributesMap></info></CreateOrUpdateFormsInput>"));
        ASSERT_EQ(form.outputs().size(), 1u) << form.text;
        const std::string made = Parsed::outRef(*form.outputs()[0], "form");
        expectTaken(form, made, {P::ERR_BAD_VALUE}, "createOrUpdateForms");
        EXPECT_EQ(readBack(made, "signed_off"), refused ? unset : stored);

        std::string error;
        const int loaded =
            P::SITE_load_text(site + "set @held signed_off=\"" + c.sent + "\"\n", "logical.site", &error);
        if (refused) {
            EXPECT_NE(loaded, 0);
            EXPECT_NE(error.find(said), std::string::npos) << error;
        } else {
            EXPECT_EQ(loaded, 0) << error;
            EXPECT_EQ(readBack("HeldForm", "signed_off"), stored);
        }
    }
}

class LogicalListTest : public ValuesTest {
protected:
    LogicalListTest()
        : ValuesTest(std::string(kSignOffSite) +
                     "lov SignOffs logical values=yes exhaustive\nprop SignOffForm signed_off lov=SignOffs\n") {}
};

// A site's list of logical values keeps each entry as the value reads back
// ("yes" as "1"), so an exhaustive list matches a value by what it means: a
// list of true alone takes every spelling of true and refuses false with
// 990024. An entry that is no logical refuses the line, naming it.
TEST_F(LogicalListTest, AnExhaustiveLogicalListMatchesByMeaning) {
    Parsed lov(invoke("Core-2007-06-LOV", "getAttachedLOVs",
                      "<GetAttachedLOVsInput><input typeName=\"SignOffForm\"><propName value=\"signed_off\"/>"
                      "</input></GetAttachedLOVsInput>"));
    ASSERT_EQ(lov.list("plainObj").size(), 1u) << lov.text;
    EXPECT_EQ(readBack(lov.list("plainObj")[0], "lov_values"), std::vector<std::string>{"1"});

    const unsigned int held = tagOf("HeldForm");
    const std::vector<std::pair<std::string, bool>> texts = {
        {"1", true}, {"true", true}, {"True", true}, {"TRUE", true}, {"yes", true}, {"Yes", true},
        {"0", false}, {"false", false}, {"No", false},
    };
    for (const auto& [text, listed] : texts) {
        SCOPED_TRACE(text);
        expectSet(held, "signed_off", text, listed ? 0 : P::ERR_NOT_IN_LOV);
        Parsed display = setDisplayed(held, "signed_off", text);
        if (listed) {
            EXPECT_TRUE(display.errors().empty()) << display.text;
        } else {
            ASSERT_EQ(display.errors().size(), 1u) << display.text;
            EXPECT_EQ(display.errors()[0].codes, std::vector<int>{P::ERR_NOT_IN_LOV}) << display.text;
        }
        EXPECT_EQ(readBack("HeldForm", "signed_off"), std::vector<std::string>{"1"});
    }

    std::string error;
    EXPECT_NE(P::SITE_load_text(readFile(VL_DEFAULT_SITE) + "\nlov Bad logical values=yes,tRuE\n", "lists.site",
                                &error),
              0);
    EXPECT_NE(error.find("\"tRuE\" is not a logical value"), std::string::npos) << error;
}

// A description meets the limit every other create and set meets, where a
// dataset or a form is made and where a form's is updated: 240 bytes are
// stored, 241 refused under the client id with nothing made, or under the
// form with nothing changed.
TEST_F(ValuesTest, DescriptionsOfDatasetsAndFormsMeetTheLimit) {
    const struct {
        const char* what;
        const char* service;
        const char* operation;
        const char* made;  // the output's field naming what was made; null: an update of heldForm()
        std::function<std::string(const std::string& description, const std::string& form)> request;
    } paths[] = {
        {"a new dataset", kService, "createDatasets", "dataset",
         [](const std::string& description, const std::string&) {
             return "<CreateDatasetsInput><input clientId=\"d\" name=\"Described\" type=\"Text\" description=\"" +
                    description + "\"/></CreateDatasetsInput>";
         }},
        {"a new form", kService0701, "createOrUpdateForms", "form",
         [](const std::string& description, const std::string&) {
             return "<CreateOrUpdateFormsInput><info clientId=\"d\" saveDB=\"true\" name=\"Described\" "
                    "formType=\"ItemMaster\" description=\"" +
                    description + "\"/></CreateOrUpdateFormsInput>";
         }},
        {"a form's update", kService0701, "createOrUpdateForms", nullptr,
         [](const std::string& description, const std::string& form) {
             return "<CreateOrUpdateFormsInput><info clientId=\"d\" saveDB=\"true\">" + refUid("formObject", form) +
                    "<attributesMap key=\"object_desc\"><value value=\"" + description +
                    "\"/></attributesMap></info></CreateOrUpdateFormsInput>";
         }},
    };
    for (const auto& path : paths) {
        for (const std::size_t length : {240u, 241u}) {
            SCOPED_TRACE(std::string(path.what) + ", " + std::to_string(length) + " bytes");
            P::SITE_reset();
            const std::string description(length, 'd');
            const std::string held = path.made ? "" : uidOf(heldForm());
            const std::vector<std::string> kept = path.made ? std::vector<std::string>{} : readBack(held, "object_desc");
            const long before = P::STORE_object_count();
            Parsed r(invoke(path.service, path.operation, path.request(description, held)));
            if (length == 240) {
                ASSERT_TRUE(r.errors().empty()) << r.text;
                std::string written = held;
                if (path.made) {
                    ASSERT_EQ(r.outputs().size(), 1u) << r.text;
                    written = Parsed::outRef(*r.outputs()[0], path.made);
                }
                EXPECT_EQ(readBack(written, "object_desc"), std::vector<std::string>{description});
                continue;
            }
            expectRefused(r, path.made ? "d" : held, P::ERR_STRING_TOO_LONG, "object_desc");
            EXPECT_TRUE(r.outputs().empty()) << r.text;
            EXPECT_TRUE(r.list("createdObj").empty()) << r.text;
            EXPECT_EQ(P::STORE_object_count(), before);
            if (!path.made) {
                EXPECT_EQ(readBack(held, "object_desc"), kept);
            }
        }
    }
}

// One rule for what an id may be: every call setting one refuses a blank
// id, one holding a control character and one with surrounding blanks with
// the naming rule's code, under the input's key, with nothing made or
// changed. Validation answers the first two Invalid and trims the blanks
// off the third (Modified). A plain id passes them all.
TEST_F(ValuesTest, UnusableIdsAreRefusedWhereverAnIdIsSet) {
    const std::vector<std::pair<std::string, std::string>> ids = {
        {"V-7", "Valid"},         {"   ", "Invalid"},   {" ", "Invalid"},     {"\n", "Invalid"},
        {"X\nY", "Invalid"},      {"\tX", "Invalid"},   {"X\t", "Invalid"},   {"X\x7F", "Invalid"},
        {"X\xC2\x85Y", "Invalid"}, {" V-7", "Modified"}, {"V-7 ", "Modified"}, {" V-7 ", "Modified"},
        // Unicode blanks: a no-break space, an ideographic space, a byte order mark.
        {"\xC2\xA0V-7", "Modified"}, {"V-7\xE3\x80\x80", "Modified"}, {"\xEF\xBB\xBFV-7", "Modified"},
        {"\xC2\xA0", "Invalid"},
    };
    for (const auto& [id, status] : ids) {
        const bool usable = id == "V-7";
        SCOPED_TRACE("\"" + id + "\"");
        auto expectNamingRule = [&](const Parsed& r, const std::string& key, const char* property) {
            expectRefused(r, key, P::ERR_NAMING_RULE, property);
        };

        P::SITE_reset();
        Parsed valid(invoke(kService0706, "validateItemIdsAndRevIds",
                            "<ValidateItemIdsAndRevIdsInput><info itemType=\"Item\" itemId=\"" + esc(id) +
                                "\" revId=\"" + esc(id) + "\"/></ValidateItemIdsAndRevIdsInput>"));
        ASSERT_EQ(valid.outputs().size(), 1u) << valid.text;
        EXPECT_EQ(attrOr(*valid.outputs()[0], "itemIdStatus"), status) << valid.text;
        EXPECT_EQ(attrOr(*valid.outputs()[0], "revIdStatus"), status) << valid.text;
        const std::string trimmed = status == "Modified" ? "V-7" : "";
        EXPECT_EQ(attrOr(*valid.outputs()[0], "modItemId"), trimmed) << valid.text;

        // createItems: the item id, then the revision id.
        long before = P::STORE_object_count();
        Parsed item(invoke(kService, "createItems", createItems({{"c", id, "A"}, {"r", "R-1", id}})));
        if (usable) {
            EXPECT_TRUE(item.errors().empty()) << item.text;
            EXPECT_NE(itemWithId(id), 0u);
            EXPECT_EQ(textOf(latestRevisionOf("R-1"), "item_revision_id"), id);
        } else {
            EXPECT_TRUE(item.outputs().empty()) << item.text;
            std::vector<std::string> keys;
            for (const auto& e : item.errors())
                keys.push_back(e.clientId + ":" + std::to_string(e.codes.empty() ? 0 : e.codes.back()));
            const std::string refused = ":" + std::to_string(P::ERR_NAMING_RULE);
            EXPECT_EQ(keys, (std::vector<std::string>{"c" + refused, "r" + refused})) << item.text;
            EXPECT_EQ(P::STORE_object_count(), before);
        }

        // revise: the new revision's id.
        P::SITE_reset();
        unsigned int widgetA = latestRevisionOf("000100");
        before = P::STORE_object_count();
        Parsed revised(invoke(kService, "revise",
                              "<ReviseInput><input>" + ref("key", widgetA) + "<value revId=\"" + esc(id) +
                                  "\"/></input></ReviseInput>"));
        if (usable) {
            EXPECT_TRUE(revised.errors().empty()) << revised.text;
            EXPECT_EQ(textOf(latestRevisionOf("000100"), "item_revision_id"), id);
        } else {
            expectNamingRule(revised, uidOf(widgetA), "item_revision_id");
            EXPECT_EQ(latestRevisionOf("000100"), widgetA);
            EXPECT_EQ(P::STORE_object_count(), before);
        }

        // saveAsNewItem: the new item's id, then the new revision's.
        P::SITE_reset();
        widgetA = latestRevisionOf("000100");
        before = P::STORE_object_count();
        for (const bool itemId : {true, false}) {
            const std::string newItemId = itemId ? id : "S-1", newRevId = itemId ? "A" : id;
            Parsed saved(invoke(kService0701, "saveAsNewItem",
                                "<SaveAsNewItemInput><info clientId=\"s\" itemId=\"" + esc(newItemId) +
                                    "\" revId=\"" + esc(newRevId) + "\">" + ref("itemRevision", widgetA) +
                                    "</info></SaveAsNewItemInput>"));
            if (usable) {
                EXPECT_TRUE(saved.errors().empty()) << saved.text;
            } else {
                expectNamingRule(saved, uidOf(widgetA), itemId ? "item_id" : "item_revision_id");
                EXPECT_EQ(P::STORE_object_count(), before);
            }
        }

        // setProperties, then setDisplayProperties, of an item's id.
        P::SITE_reset();
        const unsigned int widget = itemWithId("000100");
        expectSet(widget, "item_id", id, usable ? 0 : P::ERR_NAMING_RULE);
        EXPECT_EQ(textOf(widget, "item_id"), usable ? id : "000100");
        P::SITE_reset();
        Parsed display(invoke(kService, "setDisplayProperties",
                              "<SetDisplayPropertiesInput>" + ref("object", widget) +
                                  "<attribute key=\"item_id\" value=\"" + esc(id) +
                                  "\"/></SetDisplayPropertiesInput>"));
        if (usable) {
            EXPECT_TRUE(display.errors().empty()) << display.text;
        } else {
            expectNamingRule(display, uidOf(widget), "item_id");
        }
        EXPECT_EQ(textOf(widget, "item_id"), usable ? id : "000100");
    }
}

// Validation and creation judge an id alike: over one table of ids, an id
// answered Valid is made as sent, one answered Modified is refused as sent
// and made as modified, and one answered Invalid or Duplicate is refused
// under its client id, naming what was refused, with nothing made. The byte
// limits are the schema's, whatever they are.
TEST_F(ValuesTest, ValidationAndCreationAgreeOnEveryId) {
    auto limitOf = [](unsigned int object, const char* property) {
        PropertyDescriptor* d = nullptr;
        EXPECT_EQ(AOM_ask_property_desc(object, property, &d), 0) << property;
        return d ? static_cast<std::size_t>(d->maxLength()) : 0u;
    };
    const std::size_t itemMax = limitOf(itemWithId("000100"), "item_id");
    const std::size_t revMax = limitOf(latestRevisionOf("000100"), "item_revision_id");
    ASSERT_GT(itemMax, 8u);
    ASSERT_GT(revMax, 2u);
    const std::string eAcute = "\xC3\xA9";  // two bytes
    auto repeat = [](const std::string& unit, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += unit;
        return out;
    };
    const std::string itemAtMax = "L-" + std::string(itemMax - 2, 'x');
    const std::string revAtMax(revMax, 'R');

    struct Row {
        std::string what, itemId, revId, type;
        std::string itemStatus, revStatus, modItemId, modRevId;
        int refused;            // createItems' code for the ids as sent; 0 when made
        std::string mentioned;  // in the refusal's messages
    };
    const int tooLong = P::ERR_STRING_TOO_LONG, naming = P::ERR_NAMING_RULE;
    const std::vector<Row> rows = {
        {"item id at the limit", itemAtMax, "A", "Item", "Valid", "Valid", "", "", 0, ""},
        {"item id a byte over", itemAtMax + "x", "A", "Item", "Invalid", "Valid", "", "", tooLong, "item_id"},
        {"two-byte characters to the limit", repeat(eAcute, itemMax / 2) + std::string(itemMax % 2, 'x'), "A",
         "Item", "Valid", "Valid", "", "", 0, ""},
        {"a two-byte character past the limit", std::string(itemMax - 1, 'x') + eAcute, "A", "Item", "Invalid",
         "Valid", "", "", tooLong, "item_id"},
        {"revision id at the limit", "M6-REV-1", revAtMax, "Item", "Valid", "Valid", "", "", 0, ""},
        {"revision id a byte over", "M6-REV-2", revAtMax + "R", "Item", "Valid", "Invalid", "", "", tooLong,
         "item_revision_id"},
        {"blanks around", " M6-PAD-1 ", "A", "Item", "Modified", "Valid", "M6-PAD-1", "", naming, "\" M6-PAD-1 \""},
        {"a blank after", "M6-PAD-1 ", "A", "Item", "Modified", "Valid", "M6-PAD-1", "", naming, "\"M6-PAD-1 \""},
        {"blanks around a revision id", "M6-PAD-2", " B ", "Item", "Valid", "Modified", "", "B", naming,
         "item_revision_id"},
        {"blanks around an id at the limit", " " + itemAtMax + " ", "A", "Item", "Modified", "Valid", itemAtMax, "",
         naming, "item_id"},
        {"blanks around an id over the limit", " " + itemAtMax + "x ", "A", "Item", "Invalid", "Valid", "", "",
         naming, "item_id"},
        {"a tab inside", "M6\tTAB", "A", "Item", "Invalid", "Valid", "", "", naming, "item_id"},
        {"a tab before (not trimmed)", "\tM6-TAB", "A", "Item", "Invalid", "Valid", "", "", naming, "item_id"},
        // (The wire carries no C0 control but the tab, newline and return.)
        {"a C1 control character", "M6\xC2\x85", "A", "Item", "Invalid", "Valid", "", "", naming, "item_id"},
        {"a return", "M6\rCR", "A", "Item", "Invalid", "Valid", "", "", naming, "item_id"},
        {"blanks only", "   ", "A", "Item", "Invalid", "Valid", "", "", naming, "item_id"},
        {"the type's naming rule kept", "DOC-0042", "A", "Document", "Valid", "Valid", "", "", 0, ""},
        {"the type's naming rule broken", "D-1", "A", "Document", "Invalid", "Valid", "", "", naming, "item_id"},
        {"an existing item", "000100", "A", "Item", "Duplicate", "Duplicate", "", "", P::ERR_DUPLICATE,
         "\"000100\""},
        {"an existing item, blanks around", " 000100 ", "B", "Item", "Duplicate", "Valid", "000100", "", naming,
         "\" 000100 \""},
        // The Unicode space separators and U+FEFF are blanks as the space is.
        {"a no-break space after", "M6-NB\xC2\xA0", "A", "Item", "Modified", "Valid", "M6-NB", "", naming,
         "\"M6-NB\xC2\xA0\""},
        {"a no-break space before", "\xC2\xA0M6-NB", "A", "Item", "Modified", "Valid", "M6-NB", "", naming,
         "item_id"},
        {"an ideographic space before", "\xE3\x80\x80M6-IDEO", "A", "Item", "Modified", "Valid", "M6-IDEO", "",
         naming, "item_id"},
        {"a byte order mark before", "\xEF\xBB\xBFM6-BOM", "A", "Item", "Modified", "Valid", "M6-BOM", "", naming,
         "item_id"},
        {"U+1680, U+2000, U+200A, U+202F and U+205F around",
         "\xE1\x9A\x80\xE2\x80\x80M6-SEP\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F", "A", "Item", "Modified", "Valid",
         "M6-SEP", "", naming, "item_id"},
        {"spaces and Unicode blanks mixed", " \xE2\x80\x83M6-MIX\xE2\x80\x83 ", "A", "Item", "Modified", "Valid",
         "M6-MIX", "", naming, "item_id"},
        {"a no-break space after a revision id", "M6-NB-R", "B\xC2\xA0", "Item", "Valid", "Modified", "", "B",
         naming, "item_revision_id"},
        {"Unicode blanks only", "\xC2\xA0\xE3\x80\x80", "A", "Item", "Invalid", "Valid", "", "", naming,
         "item_id"},
        {"a no-break space inside", "M6\xC2\xA0IN", "A", "Item", "Valid", "Valid", "", "", 0, ""},
        {"an existing item, a no-break space after", "000100\xC2\xA0", "B", "Item", "Duplicate", "Valid", "000100",
         "", naming, "item_id"},
        // So are the line and paragraph separators, and what shows as nothing.
        {"a line separator after", "M6-LS\xE2\x80\xA8", "A", "Item", "Modified", "Valid", "M6-LS", "", naming,
         "item_id"},
        {"a paragraph separator before", "\xE2\x80\xA9M6-PS", "A", "Item", "Modified", "Valid", "M6-PS", "", naming,
         "item_id"},
        {"a zero-width space after", "M6-ZW\xE2\x80\x8B", "A", "Item", "Modified", "Valid", "M6-ZW", "", naming,
         "item_id"},
        {"a word joiner before", "\xE2\x81\xA0M6-WJ", "A", "Item", "Modified", "Valid", "M6-WJ", "", naming,
         "item_id"},
        {"a zero-width space after a revision id", "M6-ZW-R", "B\xE2\x80\x8B", "Item", "Valid", "Modified", "",
         "B", naming, "item_revision_id"},
        {"invisible characters only", "\xE2\x80\x8B\xE2\x81\xA0\xE2\x80\xA8", "A", "Item", "Invalid", "Valid",
         "", "", naming, "item_id"},
    };
    auto create = [&](const std::string& itemId, const std::string& revId, const std::string& type) {
        return Parsed(invoke(kService, "createItems",
                             "<CreateItemsInput><propertie clientId=\"c\" type=\"" + esc(type) + "\" itemId=\"" +
                                 esc(itemId) + "\" revId=\"" + esc(revId) + "\"/></CreateItemsInput>"));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        P::SITE_reset();
        Parsed valid(invoke(kService0706, "validateItemIdsAndRevIds",
                            "<ValidateItemIdsAndRevIdsInput><info itemType=\"" + esc(row.type) + "\" itemId=\"" +
                                esc(row.itemId) + "\" revId=\"" + esc(row.revId) +
                                "\"/></ValidateItemIdsAndRevIdsInput>"));
        ASSERT_EQ(valid.outputs().size(), 1u) << valid.text;
        const XMLNode& out = *valid.outputs()[0];
        EXPECT_EQ(attrOr(out, "itemIdStatus") + "|" + attrOr(out, "revIdStatus") + "|" + attrOr(out, "modItemId") +
                      "|" + attrOr(out, "modRevId"),
                  row.itemStatus + "|" + row.revStatus + "|" + row.modItemId + "|" + row.modRevId)
            << valid.text;

        // The ids as sent: made exactly when both are Valid.
        ASSERT_EQ(row.refused == 0, row.itemStatus == "Valid" && row.revStatus == "Valid") << "the table agrees";
        const long before = P::STORE_object_count(), blocks = P::SM_outstanding_blocks();
        Parsed sent = create(row.itemId, row.revId, row.type);
        // Made or refused, the request leaves no lock, markpoint or block.
        EXPECT_TRUE(P::LOCKS_held().empty()) << sent.text;
        EXPECT_TRUE(P::MARKPOINTS_placed().empty()) << sent.text;
        EXPECT_EQ(P::SM_outstanding_blocks(), blocks) << sent.text;
        if (!row.refused) {
            ASSERT_TRUE(sent.errors().empty()) << sent.text;
            EXPECT_EQ(textOf(itemWithId(row.itemId), "item_id"), row.itemId);
            EXPECT_EQ(textOf(latestRevisionOf(row.itemId), "item_revision_id"), row.revId);
            continue;
        }
        expectRefused(sent, "c", row.refused, row.mentioned);
        EXPECT_TRUE(sent.outputs().empty()) << sent.text;
        EXPECT_EQ(P::STORE_object_count(), before);

        // Modified ids, as validation gave them back, are made.
        if (row.itemStatus != "Modified" && row.revStatus != "Modified") continue;
        const std::string itemId = row.modItemId.empty() ? row.itemId : row.modItemId;
        const std::string revId = row.modRevId.empty() ? row.revId : row.modRevId;
        Parsed modified = create(itemId, revId, row.type);
        ASSERT_TRUE(modified.errors().empty()) << modified.text;
        EXPECT_EQ(textOf(latestRevisionOf(itemId), "item_revision_id"), revId);
    }
}

// Revision ids are numbered for an item, or for a new item's first revision
// (no item); an input naming anything else, or nothing, is refused under its
// index, naming the uid.
TEST_F(ValuesTest, RevisionIdsOnlyForItems) {
    const unsigned int bracket = itemWithId("BRK-0200");  // revisions A and B
    const unsigned int revision = latestRevisionOf("000100");
    const unsigned int folder = newFolder("Not an item");
    const std::vector<std::string> inputs = {"", uidOf(bracket), uidOf(revision), "NoSuchUid01", uidOf(folder)};
    std::string xml = "<GenerateRevisionIdsInput>";
    for (const auto& uid : inputs) xml += "<input itemType=\"Item\">" + refUid("item", uid) + "</input>";
    Parsed r(invoke(kService, "generateRevisionIds", xml + "</GenerateRevisionIdsInput>"));
    ASSERT_TRUE(r.ok()) << r.text;

    std::map<int, std::string> answered;
    for (const XMLNode* e : childrenNamed(*r.root, "outputRevisionId"))
        answered[std::stoi(attrOr(*e, "key"))] = attrOr(*e->child("value"), "newRevId");
    EXPECT_EQ(answered, (std::map<int, std::string>{{0, "A"}, {1, "C"}})) << r.text;

    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 3u) << r.text;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(inputs[i + 2]);
        EXPECT_EQ(errors[i].index, static_cast<int>(i + 2));
        EXPECT_EQ(errors[i].codes, std::vector<int>{P::ERR_NOT_AN_ITEM});
        ASSERT_EQ(errors[i].messages.size(), 1u);
        EXPECT_NE(errors[i].messages[0].find(inputs[i + 2]), std::string::npos) << errors[i].messages[0];
    }
}

}  // namespace
