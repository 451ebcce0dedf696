/*
 * Implements the AE calls that look up dataset types and tools, create datasets, and read or
 * change a dataset's tool, format and named references, all as properties of store objects.
 * Creating a dataset also creates a RevisionAnchor: the anchor lists the dataset in its revisions
 * at version 1, and the dataset points back to it through rev_chain_anchor. The set, add, remove
 * and prepare calls first pass through needWritableDataset. A reference check registered for
 * tool_used keeps a dataset's tool among its type's list_of_tools. The loaded classes look up
 * their object by tag on every call, give null, 0 or empty once it is gone, and are registered
 * together with display names at static initialization.
 */
#include "ae/dataset.hxx"

#include "foundation/error_codes.hxx"
#include "pom/display_names.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/keys.hxx"
#include "pom/loaded.hxx"
#include "pom/objects.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "sm/sm.hxx"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace {

// Refuses a read-only dataset or one the session may not write; callers use *out only when this
// returns 0.
int needWritableDataset(tag_t dataset, Object** out) {
    if (int rc = need(dataset, "Dataset", out)) return rc;
    if ((*out)->readOnly) return failReadOnly(**out);
    return checkWrite(**out);
}

// A dataset's tool is one of its type's tools, whatever call sets it: the
// tool names the formats the dataset is written in. 0, or
// ERR_TOOL_NOT_OF_TYPE naming the tool and the type.
int refuseForeignTool(const Object& dataset, tag_t tool) {
    // A null tool, or a dataset without a type object, passes: only a type's tool list can refuse
    // a tool. For example, tools [A, B] and tool C gives "tool_used: C is not a tool of the
    // dataset's type T, whose tools are A, B".
    const Object* type = find(getTag(dataset, "dataset_type"));
    if (!tool || !type) return 0;
    const std::vector<tag_t> tools = getTags(*type, "list_of_tools");
    if (std::find(tools.begin(), tools.end(), tool) != tools.end()) return 0;
    std::string names;
    // Joins the display names with ", ", with no separator before the first.
    for (const tag_t t : tools) names += (names.empty() ? "" : ", ") + displayString(t);
    return fail(ERR_TOOL_NOT_OF_TYPE, "tool_used: " + displayString(tool) + " is not a tool of the dataset's type " +
                                          displayString(type->tag) +
                                          (names.empty() ? ", which has none" : ", whose tools are " + names));
}

// Every write of tool_used, through any property call.
int refuseForeignTools(const Object& dataset, std::span<const tag_t> added) {
    // Stops at the first added tool that is not of the dataset's type and returns that refusal.
    for (const tag_t tool : added)
        if (int rc = refuseForeignTool(dataset, tool)) return rc;
    return 0;
}
// Runs at static initialization; the bool exists only so that the registration call is made.
[[maybe_unused]] const bool kToolChecked = registerReferenceCheck("Dataset", "tool_used", &refuseForeignTools);

// default_tool when it is set, otherwise the first of list_of_tools, otherwise 0. For example, no
// default and tools [A, B] gives A.
tag_t defaultToolOf(const Object& type) {
    tag_t t = getTag(type, "default_tool");
    if (t) return t;
    std::vector<tag_t> tools = getTags(type, "list_of_tools");
    return tools.empty() ? 0 : tools.front();
}

}  // namespace

// A null or empty name gives the null tag without a lookup. The call returns 0 whether or not a
// type is found.
int AE_find_datasettype(const char* name, tag_t* datasetType) {
    VL_ENTER("AE_find_datasettype", 0);
    if (datasetType) *datasetType = name && *name ? findByKey("DatasetType", name) : 0;
    return 0;
}

// The buffer is cleared first, so a failed lookup leaves an empty string.
int AE_ask_datasettype_name(tag_t datasetType, char name[OSTRATYPE_name_size_c + 1]) {
    VL_ENTER("AE_ask_datasettype_name", datasetType);
    if (name) name[0] = '\0';
    Object* t = nullptr;
    if (int rc = need(datasetType, "DatasetType", &t)) return rc;
    std::string n = getString(*t, "datasettype_name");
    if (name) {
        // Longer names are cut to OSTRATYPE_name_size_c characters; the buffer has room for one
        // more, the terminator.
        std::size_t len = std::min<std::size_t>(n.size(), OSTRATYPE_name_size_c);
        std::memcpy(name, n.data(), len);
        name[len] = '\0';
    }
    return 0;
}

// The outputs are cleared before the lookup, so a failure leaves count 0 and a null block.
int AE_ask_datasettype_tools(tag_t datasetType, int* count, tag_t** tools) {
    VL_ENTER("AE_ask_datasettype_tools", datasetType);
    if (count) *count = 0;
    if (tools) *tools = nullptr;
    Object* t = nullptr;
    if (int rc = need(datasetType, "DatasetType", &t)) return rc;
    std::vector<tag_t> v = getTags(*t, "list_of_tools");
    if (count) *count = static_cast<int>(v.size());
    if (tools) *tools = SM_copy_array(v);
    return 0;
}

int AE_ask_datasettype_refs(tag_t datasetType, int* count, char*** references) {
    VL_ENTER("AE_ask_datasettype_refs", datasetType);
    if (count) *count = 0;
    if (references) *references = nullptr;
    Object* t = nullptr;
    if (int rc = need(datasetType, "DatasetType", &t)) return rc;
    std::vector<std::string> names;
    // ref_names holds one entry per file template, so a reference with two templates appears
    // twice. Duplicates are dropped in first-seen order: ["text", "text", "image"] gives ["text",
    // "image"].
    for (const std::string& n : getStrings(*t, "ref_names"))
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    if (count) *count = static_cast<int>(names.size());
    if (references) *references = SM_pack_string_range(names);
    return 0;
}

int AE_ask_datasettype_file_refs(tag_t datasetType, const char* reference, int* count, char*** templates,
                                 char*** formats) {
    VL_ENTER("AE_ask_datasettype_file_refs", datasetType);
    if (count) *count = 0;
    if (templates) *templates = nullptr;
    if (formats) *formats = nullptr;
    Object* t = nullptr;
    if (int rc = need(datasetType, "DatasetType", &t)) return rc;
    std::vector<std::string> names = getStrings(*t, "ref_names");
    std::vector<std::string> fmts = getStrings(*t, "ref_formats");
    std::vector<std::string> tmpls = getStrings(*t, "ref_templates");
    std::vector<std::string> outT, outF;
    bool named = false;
    // ref_names, ref_formats and ref_templates run in parallel, one entry per template. Every
    // entry with the asked name is gathered, and a null reference matches none.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (reference && names[i] == reference) {
            named = true;
            // An entry without a format only names the reference.
            if (i >= fmts.size() || fmts[i].empty()) continue;
            // A shorter template list gives an empty template, so the templates and formats blocks
            // stay the same length.
            outT.push_back(i < tmpls.size() ? tmpls[i] : "");
            outF.push_back(fmts[i]);
        }
    // Fails for a name the type lacks. A name whose entries all lack a format succeeds with count
    // 0.
    if (!named) return fail(ERR_NO_SUCH_REFERENCE, reference ? reference : "");
    if (count) *count = static_cast<int>(outT.size());
    if (templates) *templates = SM_pack_string_range(outT);
    if (formats) *formats = SM_pack_string_range(outF);
    return 0;
}

int AE_datasettype_extent(int* count, tag_t** datasetTypes) {
    VL_ENTER("AE_datasettype_extent", 0);
    std::vector<tag_t> v = instancesOf("DatasetType");
    if (count) *count = static_cast<int>(v.size());
    if (datasetTypes) *datasetTypes = SM_copy_array(v);
    return 0;
}

int AE_create_dataset_with_id(tag_t datasetType, const char* name, const char* description, const char* id,
                              const char* rev, tag_t* dataset) {
    // Every check runs before create, so a refusal leaves no dataset or anchor behind.
    VL_ENTER("AE_create_dataset_with_id", datasetType);
    if (dataset) *dataset = 0;
    Object* dt = nullptr;
    if (int rc = need(datasetType, "DatasetType", &dt)) return rc;
    if (!name || !*name) return fail(ERR_BAD_ARGUMENT, "a dataset needs a name");
    if (!S().identity.loggedIn) return fail(ERR_NOT_LOGGED_IN);
    // The business type is found by the dataset type's name and must derive from Dataset; its
    // descriptors set the length limits.
    const TypeDef* bt = typeNamed(getString(*dt, "datasettype_name"));
    if (!bt || !bt->cls->isA("Dataset")) return fail(ERR_TYPE_NOT_FOUND, getString(*dt, "datasettype_name"));
    PropertyDescriptor* dn = descriptorOfType(bt->tag, "object_name");
    PropertyDescriptor* dd = descriptorOfType(bt->tag, "object_desc");
    if (int rc = checkMaxLength(dn, name)) return rc;
    // A null description skips the length check. An empty one passes the check but is not stored.
    if (description)
        if (int rc = checkMaxLength(dd, description)) return rc;
    Object& ds = create(bt->cls, bt->tag);
    tag_t dsTag = ds.tag;
    initValue(ds, "object_name", std::vector<std::string>{name});
    if (description && *description) initValue(ds, "object_desc", std::vector<std::string>{description});
    initValue(ds, "dataset_type", std::vector<tag_t>{datasetType});
    // id and rev are stored only when they are non-null and non-empty.
    if (id && *id) initValue(ds, "dataset_id", std::vector<std::string>{id});
    if (rev && *rev) initValue(ds, "dataset_rev", std::vector<std::string>{rev});
    // After this create the dataset is reached again through dsTag rather than through ds.
    Object& anchor = create("RevisionAnchor");
    anchor.locked = false;
    // The anchor lists this dataset as its only revision, at version 1.
    initValue(anchor, "revisions", std::vector<tag_t>{dsTag});
    initValue(anchor, "version", std::vector<int>{1});
    initValue(*find(dsTag), "rev_chain_anchor", std::vector<tag_t>{anchor.tag});
    if (dataset) *dataset = dsTag;
    return 0;
}

int AE_create_dataset(tag_t datasetType, const char* name, const char* description, tag_t* dataset) {
    // The same as AE_create_dataset_with_id with no id and no rev.
    return AE_create_dataset_with_id(datasetType, name, description, nullptr, nullptr, dataset);
}

int AE_find_tool(const char* name, tag_t* tool) {
    VL_ENTER("AE_find_tool", 0);
    // A null or empty name gives the null tag, and the call returns 0 either way.
    if (tool) *tool = name && *name ? findByKey("Tool", name) : 0;
    return 0;
}

// Shared by the input and output calls; attribute names the tool's list of format strings. The
// outputs are cleared first, so a failure leaves count 0 and a null block.
static int toolFormats(tag_t tool, const char* attribute, int* count, char*** formats) {
    if (count) *count = 0;
    if (formats) *formats = nullptr;
    Object* t = nullptr;
    if (int rc = need(tool, "Tool", &t)) return rc;
    std::vector<std::string> v = getStrings(*t, attribute);
    if (count) *count = static_cast<int>(v.size());
    if (formats) *formats = SM_pack_string_range(v);
    return 0;
}

int AE_ask_tool_output_formats(tag_t tool, int* count, char*** formats) {
    VL_ENTER("AE_ask_tool_output_formats", tool);
    return toolFormats(tool, "output_formats", count, formats);
}

int AE_ask_tool_input_formats(tag_t tool, int* count, char*** formats) {
    VL_ENTER("AE_ask_tool_input_formats", tool);
    return toolFormats(tool, "input_formats", count, formats);
}

int AE_ask_dataset_tool(tag_t dataset, tag_t* tool) {
    VL_ENTER("AE_ask_dataset_tool", dataset);
    if (tool) *tool = 0;
    Object* d = nullptr;
    if (int rc = need(dataset, "Dataset", &d)) return rc;
    // Gives the null tag when the dataset has no tool set.
    if (tool) *tool = getTag(*d, "tool_used");
    return 0;
}

int AE_set_dataset_tool(tag_t dataset, tag_t tool) {
    VL_ENTER("AE_set_dataset_tool", dataset);
    Object* d = nullptr;
    // Checks run in order: a writable dataset, then an existing Tool, then membership in the
    // type's list. Only after all three is tool_used written.
    if (int rc = needWritableDataset(dataset, &d)) return rc;
    if (int rc = need(tool, "Tool", nullptr)) return rc;
    if (int rc = refuseForeignTool(*d, tool)) return rc;
    return setTag(*d, "tool_used", tool);
}

int AE_set_dataset_format(tag_t dataset, const char* format) {
    VL_ENTER("AE_set_dataset_format", dataset);
    Object* d = nullptr;
    if (int rc = needWritableDataset(dataset, &d)) return rc;
    // A null format is stored as the empty string.
    return setString(*d, "format_used", format ? format : "");
}

int AE_ask_dataset_format(tag_t dataset, char** format) {
    VL_ENTER("AE_ask_dataset_format", dataset);
    if (format) *format = nullptr;
    Object* d = nullptr;
    if (int rc = need(dataset, "Dataset", &d)) return rc;
    // An unset format comes back as a copy of the empty string, not as null.
    if (format) *format = SM_string_copy_persistent(getString(*d, "format_used").c_str());
    return 0;
}

int AE_ask_dataset_datasettype(tag_t dataset, tag_t* datasetType) {
    VL_ENTER("AE_ask_dataset_datasettype", dataset);
    if (datasetType) *datasetType = 0;
    Object* d = nullptr;
    if (int rc = need(dataset, "Dataset", &d)) return rc;
    if (datasetType) *datasetType = getTag(*d, "dataset_type");
    return 0;
}

int AE_ask_dataset_named_refs(tag_t dataset, int* count, char*** referenceNames, tag_t** files) {
    VL_ENTER("AE_ask_dataset_named_refs", dataset);
    if (count) *count = 0;
    if (referenceNames) *referenceNames = nullptr;
    if (files) *files = nullptr;
    Object* d = nullptr;
    if (int rc = need(dataset, "Dataset", &d)) return rc;
    std::vector<std::string> names = getStrings(*d, "ref_names");
    std::vector<tag_t> refs = getTags(*d, "ref_list");
    // ref_names is cut or padded to ref_list's length, so the two arrays stay parallel. For
    // example, 3 files and 2 names gives names [n0, n1, ""].
    names.resize(refs.size());
    if (count) *count = static_cast<int>(refs.size());
    if (referenceNames) *referenceNames = SM_pack_string_range(names);
    if (files) *files = SM_copy_array(refs);
    return 0;
}

int AE_add_dataset_named_ref(tag_t dataset, const char* referenceName, tag_t file) {
    VL_ENTER("AE_add_dataset_named_ref", dataset);
    Object* d = nullptr;
    if (int rc = needWritableDataset(dataset, &d)) return rc;
    // The file may be an existing object of any class.
    if (int rc = need(file, nullptr)) return rc;
    std::string ref = referenceName ? referenceName : "";
    // The reference name is checked only when the dataset has a type object; a null name is
    // checked as the empty string.
    if (const Object* type = find(getTag(*d, "dataset_type"))) {
        std::vector<std::string> known = getStrings(*type, "ref_names");
        if (std::find(known.begin(), known.end(), ref) == known.end())
            return fail(ERR_NO_SUCH_REFERENCE, ref);
    }
    std::vector<std::string> names = getStrings(*d, "ref_names");
    std::vector<tag_t> refs = getTags(*d, "ref_list");
    // Aligned to the files before appending, so the new name lands at the same index as the new
    // file.
    names.resize(refs.size());
    names.push_back(ref);
    refs.push_back(file);
    // Names are written before files. Readers cut names to the files' length, so an extra name
    // left by a failed second write is not returned.
    if (int rc = setStrings(*d, "ref_names", names)) return rc;
    return setTags(*d, "ref_list", refs);
}

int AE_remove_dataset_named_ref(tag_t dataset, const char* referenceName, tag_t file) {
    VL_ENTER("AE_remove_dataset_named_ref", dataset);
    Object* d = nullptr;
    if (int rc = needWritableDataset(dataset, &d)) return rc;
    std::vector<std::string> names = getStrings(*d, "ref_names");
    std::vector<tag_t> refs = getTags(*d, "ref_list");
    names.resize(refs.size());
    std::vector<std::string> keptNames;
    std::vector<tag_t> kept;
    bool removed = false;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // Every matching entry is removed. A null referenceName matches any name; otherwise only
        // entries under that name match. For example, file F under "a" and under "b", removed with
        // name "a", keeps the "b" entry.
        if (refs[i] == file && (!referenceName || names[i] == referenceName)) {
            removed = true;
            continue;
        }
        keptNames.push_back(names[i]);
        kept.push_back(refs[i]);
    }
    // When nothing matched, nothing is written.
    if (!removed) return fail(ERR_NOT_FOUND, "no such named reference");
    if (int rc = setStrings(*d, "ref_names", keptNames)) return rc;
    return setTags(*d, "ref_list", kept);
}

int QMSM_create_qmpart(tag_t dataset) {
    VL_ENTER("QMSM_create_qmpart", dataset);
    Object* d = nullptr;
    if (int rc = needWritableDataset(dataset, &d)) return rc;
    // Sets qmpart_prepared to 1, committed at once and apart from any unsaved change.
    return setCommitted(*d, attr(*d, "qmpart_prepared"), std::vector<char>{1});
}

// --- loaded objects ---

DatasetType* Dataset::type() const {
    const Object* o = find(tag());
    if (!o) return nullptr;
    // dynamic_cast gives null when the referenced object is not loaded as a DatasetType.
    return dynamic_cast<DatasetType*>(loaded(getTag(*o, "dataset_type")));
}

tag_t Dataset::anchor() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "rev_chain_anchor") : 0;
}

std::string DatasetType::name() const {
    const Object* o = find(tag());
    return o ? getString(*o, "datasettype_name") : std::string();
}

tag_t DatasetType::defaultToolTag() const {
    const Object* o = find(tag());
    // Goes through defaultToolOf, so with no default_tool the first listed tool is returned.
    return o ? defaultToolOf(*o) : 0;
}

Tool* DatasetType::defaultTool() const { return dynamic_cast<Tool*>(loaded(defaultToolTag())); }

status_t DatasetType::listOfTool(int* count, tag_t** tools) const {
    if (count) *count = 0;
    if (tools) *tools = nullptr;
    Object* o = nullptr;
    // The same lookup as AE_ask_datasettype_tools, with the error code wrapped in status_t.
    if (int rc = need(tag(), "DatasetType", &o)) return status_t(rc);
    std::vector<tag_t> v = getTags(*o, "list_of_tools");
    if (count) *count = static_cast<int>(v.size());
    if (tools) *tools = SM_copy_array(v);
    return status_t::OK;
}

status_t Tool::find(const char* name, tag_t* tool) {
    enter("Tool::find");
    // A null or empty name gives the null tag with OK.
    if (tool) *tool = name && *name ? findByKey("Tool", name) : 0;
    return status_t::OK;
}

std::string Tool::name() const {
    // Written as store::find because the static Tool::find hides the unqualified name inside Tool.
    const Object* o = store::find(tag());
    return o ? getString(*o, "object_name") : std::string();
}

Tool* Tool::shellTool() const {
    const Object* o = store::find(tag());
    if (!o) return nullptr;
    // Null when the tool has no shell_tool or it is not loaded as a Tool.
    return dynamic_cast<Tool*>(loaded(getTag(*o, "shell_tool")));
}

std::string Tool::symbolName() const {
    const Object* o = store::find(tag());
    return o ? getString(*o, "symbol_name") : std::string();
}

int RevisionAnchor::version() const {
    const Object* o = find(tag());
    // 0 when the anchor object is gone.
    return o ? getInt(*o, "version") : 0;
}

int RevisionAnchor::revisionCount() const {
    const Object* o = find(tag());
    // The number of datasets listed in the anchor's revisions.
    return o ? static_cast<int>(getTags(*o, "revisions").size()) : 0;
}

namespace {

// These supply the display names that displayString uses, for example in refuseForeignTool's
// message.
std::string datasetTypeName(const Object& o) { return getString(o, "datasettype_name"); }
std::string toolName(const Object& o) { return getString(o, "object_name"); }

// The && chain makes every registration at static initialization.
[[maybe_unused]] const bool kRegistered =
    registerLoadedClass("Dataset", &makeLoaded<Dataset>) &&
    registerLoadedClass("DatasetType", &makeLoaded<DatasetType>) && registerLoadedClass("Tool", &makeLoaded<Tool>) &&
    registerLoadedClass("RevisionAnchor", &makeLoaded<RevisionAnchor>) &&
    registerDisplayName("DatasetType", &datasetTypeName) && registerDisplayName("Tool", &toolName);

}  // namespace
