// The typed property setter: every value type, single and array, with zero,
// one and three values (through createItems' master form attributes, where
// "::" separates the values of an array and a single property takes the
// whole text), and its locking rules.
#include "dm0603_ops_support.hxx"

#include "aom/aom.hxx"
#include "aom/form.hxx"
#include "aom/item.hxx"
#include "aom/ostratype.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/ifail.hxx"
#include "pom/pom.hxx"
#include "propdesc/property_descriptor.hxx"
#include "pom/test_seams.hxx"
#include "soa_services/core/code/datamanagement_util.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace dm0603;
namespace P = vl::platform;
using Velmora::Soa::Core::DataManagementUtil;

// A master form type with one single and one array property per value type.
const char* const kSetterSite = R"(
class SetterForm Form
attr SetterForm s1 char
attr SetterForm a1 char array
attr SetterForm s2 date
attr SetterForm a2 date array
attr SetterForm s3 double
attr SetterForm a3 double array
attr SetterForm s4 float
attr SetterForm a4 float array
attr SetterForm s5 int
attr SetterForm a5 int array
attr SetterForm s6 logical
attr SetterForm a6 logical array
attr SetterForm s7 short
attr SetterForm a7 short array
attr SetterForm s8 string
attr SetterForm a8 string array
attr SetterForm s9 typedref ref=Folder
attr SetterForm a9 typedref ref=Folder array
attr SetterForm s10 untypedref
attr SetterForm a10 untypedref array
attr SetterForm s11 externalref
attr SetterForm a11 externalref array
attr SetterForm s12 note
attr SetterForm a12 note array
attr SetterForm s13 typedrel ref=Folder
attr SetterForm a13 typedrel ref=Folder array
attr SetterForm s14 untypedrel
attr SetterForm a14 untypedrel array
type SetterItem Item
itemtype SetterItem revision=ItemRevision form=SetterForm
pseudofolder SetterForm a9
)";

// Fixture whose SetUp (from ExtendedSiteTest) loads the default site with kSetterSite's statements
// appended, and whose TearDown loads the plain default site again, so every test here can create
// SetterItem items whose master form is a SetterForm.
class Dm0603OpsTypedSetter : public ExtendedSiteTest {
protected:
    Dm0603OpsTypedSetter() : ExtendedSiteTest(kSetterSite) {}
};

// One row per value type; code names the property pair, so code 9 stands for the typedref
// properties s9 and a9, and code 12 for the note properties s12 and a12.
struct ValueTypeCase {
    int code;
    // Each "@n" is swapped for a folder uid by replaceRefs before sending; the reference rows use
    // the same "@n" texts for readBack, so after the same swap they expect the uids they sent.
    std::vector<std::string> texts;     // three texts as sent ("@n": the n-th folder's uid)
    std::vector<std::string> readBack;  // what getProperties gives for each
    // Compared as is when a single property is sent the empty text: an empty vector means
    // getProperties returns no value for it, and {"0"} or {""} is the one value it must return.
    std::vector<std::string> zeroSingle;  // a single property set from no value (no values: null)
    // Read only for a single property with zero values; when set, the request must fail with
    // ERR_BAD_VALUE, whatever joinedSingleRefused holds.
    bool zeroSingleFails = false;         // no value does not convert: the input fails
    // A single property takes the three texts joined by "::" as one text:
    // the code that refuses it, or 0 when it is stored as sent.
    int joinedSingleRefused = 0;
};

// Replaces every occurrence of "@1", "@2", ... with the uid of folders[0], folders[1], ...; with
// three folders, "@1::@3" becomes the first uid, "::", then the third uid, and text with no "@"
// comes back unchanged.
std::string replaceRefs(std::string text, const std::vector<unsigned int>& folders) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string key = '@' + std::to_string(i + 1);
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), uidOf(folders[i]));
    }
    return text;
}

// Joins the first n texts with "::" between them: n = 0 gives "", n = 1 gives texts[0] alone, and
// n = 3 with {"x","y","z"} gives "x::y::z"; n must not exceed texts.size().
std::string joined(const std::vector<std::string>& texts, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? "::" : "") + texts[i];
    return out;
}

// Runs 14 value types, each as a single and as an array property, each with 0, 1 and 3 values, for
// 84 createItems requests, and reads each stored value back through getProperties.
TEST_F(Dm0603OpsTypedSetter, EveryValueTypeSingleAndArrayWithZeroOneAndThreeValues) {
    const std::vector<std::string> refs = {"@1", "@2", "@3"};
    // Codes for a single property sent three joined texts: number, date, char and logical rows
    // expect ERR_BAD_VALUE, reference rows ERR_INVALID_TAG, and the string and note rows keep the
    // default 0, so "alpha::beta::gamma" is stored as one text.
    const int bad = P::ERR_BAD_VALUE, noObject = P::ERR_INVALID_TAG;
    // Field order is code, texts, readBack, zeroSingle, zeroSingleFails, joinedSingleRefused; the
    // read-back texts show the conversions, e.g. date "2023-05-06" comes back as
    // "2023-05-06T00:00:00", double "1e3" as "1000", logical "true" as "1" and "False" as "0".
    const std::vector<ValueTypeCase> cases = {
        {1, {"x", "y", "z"}, {"x", "y", "z"}, {""}, false, bad},
        {2, {"2023-05-06", "2024-01-02T03:04:05", "1999-12-31T23:59:59"},
         {"2023-05-06T00:00:00", "2024-01-02T03:04:05", "1999-12-31T23:59:59"}, {}, false, bad},
        {3, {"2.5", "-1", "1e3"}, {"2.5", "-1", "1000"}, {"0"}, false, bad},
        {4, {"0.5", "3", "-2.25"}, {"0.5", "3", "-2.25"}, {"0"}, false, bad},
        {5, {"7", "-3", "42"}, {"7", "-3", "42"}, {"0"}, false, bad},
        {6, {"true", "0", "False"}, {"1", "0", "0"}, {}, true, bad},
        {7, {"1", "2", "3"}, {"1", "2", "3"}, {"0"}, false, bad},
        {8, {"alpha", "beta", "gamma"}, {"alpha", "beta", "gamma"}, {}},
        {9, refs, refs, {}, false, noObject},
        {10, refs, refs, {}, false, noObject},
        {11, refs, refs, {}, false, noObject},
        {12, {"n1", "n2", "n3"}, {"n1", "n2", "n3"}, {}},
        {13, refs, refs, {}, false, noObject},
        {14, refs, refs, {}, false, noObject},
    };
    for (const auto& c : cases) {
        for (bool single : {true, false}) {
            for (std::size_t n : {0u, 1u, 3u}) {
                // Builds the property name from the kind and the code, e.g. an array with code 13
                // gives "a13".
                const std::string property = (single ? 's' : 'a') + std::to_string(c.code);
                SCOPED_TRACE(property + " with " + std::to_string(n) + " values");
                // Each request creates an item with id "S-1", so the site is reset before every
                // combination and the three folders are made again afterwards.
                P::SITE_reset();
                const std::vector<unsigned int> folders = {newFolder("one"), newFolder("two"), newFolder("three")};
                // With code 9 and three values, "@1::@2::@3" becomes the three folder uids joined
                // by "::"; with zero values the attribute is sent as the empty text.
                const std::string value = replaceRefs(joined(c.texts, n), folders);
                // One SetterItem with revision "A", whose extended attribute addressed to
                // SetterForm carries the single property under test; the value is escaped before
                // it goes into the XML attribute.
                const std::string request =
                    "<CreateItemsInput relationType=\"\"><propertie clientId=\"c\" name=\"\" type=\"SetterItem\" "
                    "description=\"\" uom=\"\" revId=\"A\" itemId=\"S-1\"><extendedAttribute objectType=\"SetterForm\">"
                    "<attribute key=\"" + property + "\" value=\"" + esc(value) + "\"/></extendedAttribute></propertie>"
                    "<container uid=\"\"/></CreateItemsInput>";
                Parsed made(invoke(kService, "createItems", request));
                // ok() only means the reply has service data, which a refused item also returns,
                // so success is judged below from outputs and partial errors.
                ASSERT_TRUE(made.ok()) << made.text;

                // Arrays are never expected to be refused; a single property with zero values is
                // refused only for the logical row, with ERR_BAD_VALUE, and with three values it
                // takes the row's joinedSingleRefused; e.g. s6 with no value expects
                // ERR_BAD_VALUE, s8 with three expects 0.
                const int refused =
                    !single ? 0 : n == 0 && c.zeroSingleFails ? P::ERR_BAD_VALUE : n == 3 ? c.joinedSingleRefused : 0;
                if (refused) {
                    EXPECT_TRUE(made.outputs().empty()) << made.text;
                    ASSERT_EQ(made.errors().size(), 1u) << made.text;
                    // Only the last code of the partial error is compared, so codes placed before
                    // it do not affect the outcome.
                    EXPECT_EQ(made.errors()[0].codes.back(), refused) << made.text;
                    continue;
                }
                ASSERT_TRUE(made.errors().empty()) << made.text;
                const auto created = made.list("createdObj");
                // The three created objects come in the order item, revision, master form, so
                // created[2] is the form that holds the property.
                ASSERT_EQ(created.size(), 3u) << made.text;  // item, revision, item master form
                Parsed read(invoke(kService, "getProperties",
                                   "<GetPropertiesInput>" + refUid("object", created[2]) + "<attribute value=\"" +
                                       property + "\"/></GetPropertiesInput>"));
                std::vector<std::string> expected;
                if (single) {
                    // A single property reads back as one text: the joined readBack values, e.g.
                    // "alpha::beta::gamma" for s8 with three values, or "2023-05-06T00:00:00" for
                    // s2 with one.
                    expected = n == 0 ? c.zeroSingle : std::vector<std::string>{joined(c.readBack, n)};
                } else {
                    // An array reads back as its first n values, so zero values expect an empty
                    // list.
                    expected.assign(c.readBack.begin(), c.readBack.begin() + n);
                }
                // The expected reference values carry "@n" too and become the same folder uids as
                // the request.
                for (auto& e : expected) e = replaceRefs(e, folders);
                // Indexing a property the reply does not carry yields an empty list, which is what
                // the cases with no values expect.
                EXPECT_EQ(read.properties(created[2])[property], expected) << read.text;
            }
        }
    }
}

// A number text that is not the whole number is refused, never stored as
// something else: the input fails with the bad-value code and is taken back.
TEST_F(Dm0603OpsTypedSetter, NumberTextsThatAreNotNumbersAreRefused) {
    // Each pair is property and text: trailing letters, a fraction for an int, values out of
    // range, "nan" and "inf", a hexadecimal prefix or leading whitespace; in the two array rows
    // one bad element ("1::x", "1::inf") must fail the whole input.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"s5", "abc"}, {"s5", "12abc"}, {"s5", "99999999999"}, {"s5", "1.5"}, {"a5", "1::x"},
        {"s3", "heavy"}, {"s3", "1e999"}, {"s3", "nan"}, {"s4", "2.5kg"}, {"a3", "1::inf"},
        // Decimal digits only, from the first character on.
        {"s3", "0x10"}, {"s3", "0x1p3"}, {"s3", "infinity"}, {"s3", " 2.5"}, {"s5", " 12"}, {"s5", "0x10"},
        {"s5", "\t7"},
    };
    for (const auto& [property, value] : cases) {
        SCOPED_TRACE(property + "=" + value);
        P::SITE_reset();
        // The object count taken before the request must be unchanged afterwards, which shows that
        // nothing the failed item created is left in the store.
        const long before = P::STORE_object_count();
        const std::string request =
            "<CreateItemsInput relationType=\"\"><propertie clientId=\"c\" type=\"SetterItem\" revId=\"A\" "
            "itemId=\"S-1\"><extendedAttribute objectType=\"SetterForm\"><attribute key=\"" + property +
            "\" value=\"" + esc(value) + "\"/></extendedAttribute></propertie><container uid=\"\"/></CreateItemsInput>";
        Parsed made(invoke(kService, "createItems", request));
        ASSERT_TRUE(made.ok()) << made.text;
        EXPECT_TRUE(made.outputs().empty()) << made.text;
        ASSERT_EQ(made.errors().size(), 1u) << made.text;
        EXPECT_EQ(made.errors()[0].clientId, "c");
        // The code list must be exactly ERR_BAD_VALUE alone, not just end with it.
        EXPECT_EQ(made.errors()[0].codes, std::vector<int>{P::ERR_BAD_VALUE}) << made.text;
        EXPECT_EQ(P::STORE_object_count(), before);
    }
}

// A reference set on a property with a pseudo folder puts that folder on the
// changed-tag list; a failing property look-up afterwards is the result, and
// the release without a save takes the new value back.
TEST_F(Dm0603OpsTypedSetter, PseudoFolderOfAReferencePropertyIsReportedChanged) {
    tag_t form = 0;
    // A SetterForm that is saved, then refreshed with 0 so that no lock is held on it before the
    // setter runs.
    ASSERT_EQ(FORM_create("f", "", "SetterForm", &form), 0);
    ASSERT_EQ(AOM_save(form), 0);
    ASSERT_EQ(AOM_refresh(form, 0), 0);
    const unsigned int one = newFolder("one"), two = newFolder("two");

    // Cleared so that the list holds only what the next call adds.
    OstraType::clearChangedTagList();
    // a9 is the property the site declares with a pseudofolder, so the single changed tag must be
    // an object of class PseudoFolder.
    EXPECT_EQ(DataManagementUtil::setProperties(form, "a9", {uidOf(one)}), 0);
    const auto changed = OstraType::changedTagList();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(POMObject(changed[0]).className(), "PseudoFolder");

    OstraType::clearChangedTagList();
    // s9 has the same value type as a9 but no pseudofolder in the site, so nothing may be added to
    // the list.
    EXPECT_EQ(DataManagementUtil::setProperties(form, "s9", {uidOf(one)}), 0);
    EXPECT_TRUE(OstraType::changedTagList().empty()) << "no pseudo folder on that property";

    // From here on, the AOM_ask_property calls made inside setProperties fail with ERR_INJECTED,
    // and setProperties must return that code.
    P::FAULT_inject("AOM_ask_property", P::ERR_INJECTED);
    EXPECT_EQ(DataManagementUtil::setProperties(form, "a9", {uidOf(two)}), P::ERR_INJECTED);
    tag_t value = 0;
    int count = 0;
    scoped_smptr<tag_t> values;
    // Read after the failed call: a9 still holds the single value `one` from the first call, not
    // `two`.
    ASSERT_EQ(AOM_ask_value_tags(form, "a9", &count, &values), 0);
    ASSERT_EQ(count, 1);
    value = values[0];
    EXPECT_EQ(value, one);
    // The failed call must not leave a lock on the form.
    EXPECT_TRUE(P::LOCKS_held().empty());
    // Clears the errors the failed call stored, so none remain after the test.
    ERROR_store_clear();
}

// --- locking ---

class Dm0603OpsSetterLocks : public vl::test::ServiceTest {
protected:
    // Creates an ItemMaster form, saves it and refreshes it with 0, so each case starts from a
    // stored form with no lock held.
    unsigned int savedForm() {
        tag_t form = 0;
        EXPECT_EQ(FORM_create("f", "", "ItemMaster", &form), 0);
        EXPECT_EQ(AOM_save(form), 0);
        EXPECT_EQ(AOM_refresh(form, 0), 0);
        return form;
    }
    // The string value of a property, or "" when AOM_ask_value_string returns no text.
    static std::string text(unsigned int object, const char* name) {
        scoped_smptr<char> value;
        EXPECT_EQ(AOM_ask_value_string(object, name, &value), 0);
        return value.get() ? value.get() : "";
    }
};

// Checks what each call to setProperties leaves behind: its result, whether the form is still
// modifiable, whether project_code survives a discarding refresh, and that no lock remains held.
TEST_F(Dm0603OpsSetterLocks, LocksOnlyWhatItMustAndReleasesIt) {
    struct Case {
        const char* name;
        std::function<void(unsigned int)> prepare;
        const char* property;
        std::vector<std::string> values;
        // A value of 1 is a returned code, not an exception.
        int result;           // -1: throws IFail
        bool lockedAfter;     // the caller's lock is kept
        bool savedValue;      // the value survives a refresh that discards changes
    };
    // In the first case two values are sent, but only "P1" must be read back from the single
    // string project_code; in the second case the caller's refresh with 1 holds the lock, so the
    // value is neither saved nor released, and the later refresh with 0 discards it.
    const std::vector<Case> cases = {
        {"unlocked object: locked, saved, released", [](unsigned int) {}, "project_code", {"P1", "ignored"}, 0,
         false, true},
        {"caller's lock: neither saved nor released", [](unsigned int f) { EXPECT_EQ(AOM_refresh(f, 1), 0); },
         "project_code", {"P1"}, 0, true, false},
        {"no such property: 1, no lock left", [](unsigned int) {}, "no_such_property", {"x"}, 1, false, false},
        {"a date that does not parse: lock released", [](unsigned int) {}, "review_date", {"someday"}, -1, false,
         false},
        {"a logical that does not convert: lock released", [](unsigned int) {}, "approved", {"maybe"}, -1, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int form = savedForm();
        c.prepare(form);
        // Stays at -1 only when setProperties throws IFail.
        int result = -1;
        try {
            result = DataManagementUtil::setProperties(form, c.property, c.values);
        } catch (const IFail&) {
            result = -1;
        }
        EXPECT_EQ(result, c.result);
        bool modifiable = false;
        // POM_modifiable reports whether the form is still locked for change; only the case where
        // the caller took the lock expects true.
        ASSERT_EQ(POM_modifiable(form, &modifiable), 0);
        EXPECT_EQ(modifiable, c.lockedAfter);
        // Refreshing with 0 discards unsaved changes, so project_code keeps "P1" only when
        // setProperties saved it; the empty check that follows shows that this refresh also leaves
        // no lock held.
        ASSERT_EQ(AOM_refresh(form, 0), 0);
        EXPECT_EQ(text(form, "project_code"), c.savedValue ? "P1" : "");
        EXPECT_TRUE(P::LOCKS_held().empty());
        // Clears what the failing cases stored, so the next case starts with no stored errors.
        ERROR_store_clear();
    }
}

// A form owned by a data manager other than the session's own must be written without refreshing
// it for a lock and without saving it.
TEST_F(Dm0603OpsSetterLocks, ObjectOfAnotherDataManagerIsNeitherLockedNorSaved) {
    const unsigned int form = savedForm();
    // One more than the session's data manager id, so the form belongs to a different one.
    ASSERT_EQ(P::OBJ_set_data_manager(form, EIM_ask_data_manager() + 1), 0);
    // Cleared so that the log holds only the calls made by the setProperties below.
    P::CALLS_clear();
    // The result is not checked; only the calls it made and the locks it left matter here.
    DataManagementUtil::setProperties(form, "project_code", {"P1"});
    const auto calls = P::CALLS_log();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AOM_refresh"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AOM_save"), 0);
    EXPECT_TRUE(P::LOCKS_held().empty());
    ERROR_store_clear();
}

}  // namespace
