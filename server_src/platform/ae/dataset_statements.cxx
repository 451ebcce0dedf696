// Tools and dataset types are objects the platform keeps for itself, made
// here after their names are checked against what earlier lines declared;
// datasets are made through AE_create_dataset_with_id as their owner.
#include "ae/dataset_statements.hxx"

#include "ae/dataset.hxx"
#include "pom/keys.hxx"
#include "pom/objects.hxx"
#include "pom/values.hxx"

#include <algorithm>

namespace vl::platform::ae {

namespace {

using namespace site;
using namespace store;
using namespace propdesc;

// The name must be valid, at most 32 characters and not yet taken by a Tool. A shell tool must
// already exist, so it is declared on an earlier line. symbol and shell are stored only when
// given, while the output and input lists are always written, possibly empty.
void doTool(Args& a, Fixture& f) {
    std::string name = a.word(0, "tool name");
    a.consumed(1);
    if (!validName(name) || name.size() > 32) bad("bad tool name \"" + name + "\"");
    unclaimed("Tool", name, "tool");
    tag_t shell = a.has("shell") ? existing("Tool", a.opt("shell"), "tool") : 0;
    Object& t = f.newObject("Tool");
    initValue(t, "object_name", std::vector<std::string>{name});
    if (a.has("symbol")) initValue(t, "symbol_name", std::vector<std::string>{a.opt("symbol")});
    if (shell) initValue(t, "shell_tool", std::vector<tag_t>{shell});
    initValue(t, "output_formats", a.list("output"));
    initValue(t, "input_formats", a.list("input"));
}

void doDatasetType(Args& a, Fixture& f) {
    std::string name = a.word(0, "dataset type");
    a.consumed(1);
    // The parent type defaults to Dataset and must derive from it.
    const TypeDef* parent = f.typeOf(a.opt("parent", "Dataset"));
    if (!parent->cls->isA("Dataset")) bad(parent->name + " is not a dataset type");
    std::vector<tag_t> tools;
    // Every listed tool must already exist.
    for (const std::string& n : a.list("tools")) tools.push_back(existing("Tool", n, "tool"));
    tag_t def = 0;
    // The default must be one of the listed tools. Without one, readers fall back to the first
    // listed tool.
    if (a.has("default")) {
        def = findByKey("Tool", a.opt("default"));
        if (!def || std::find(tools.begin(), tools.end(), def) == tools.end())
            bad("the default tool must be one of the type's tools");
    }
    tag_t bt = f.newType(name, parent->cls, parent->tag, a.opt("display"));
    Object& d = f.newObject("DatasetType");
    initValue(d, "datasettype_name", std::vector<std::string>{name});
    initValue(d, "list_of_tools", tools);
    if (def) initValue(d, "default_tool", std::vector<tag_t>{def});
    // Links the new business type to its DatasetType object.
    businessTypes().types.at(bt).datasetType = d.tag;
}

void doReference(Args& a, Fixture&) {
    std::string type = a.word(0, "dataset type");
    std::string ref = a.word(1, "reference name");
    a.consumed(2);
    tag_t dt = existing("DatasetType", type, "dataset type");
    // Without a format the reference is named but takes no files: one
    // entry with an empty format and template stands for it.
    const bool takesFiles = a.has("format");
    std::string format = takesFiles ? a.need("format") : std::string();
    if (takesFiles && format.empty()) bad("a format needs a name");
    std::vector<std::string> templates = a.list("template");
    if (!takesFiles && !templates.empty()) bad("file templates need a format");
    // A line without templates still adds one entry: "*" when the reference takes files, ""
    // otherwise. For example, "text" with format TEXT and templates *.txt and *.md adds (text,
    // TEXT, *.txt) and (text, TEXT, *.md).
    if (templates.empty()) templates.push_back(takesFiles ? "*" : "");
    Object& d = *find(dt);
    std::vector<std::string> names = getStrings(d, "ref_names");
    std::vector<std::string> formats = getStrings(d, "ref_formats");
    std::vector<std::string> tmpls = getStrings(d, "ref_templates");
    // Entries are appended to the type's existing lists, so repeating a reference adds further
    // entries.
    for (const auto& t : templates) {
        names.push_back(ref);
        formats.push_back(format);
        tmpls.push_back(t);
    }
    initValue(d, "ref_names", names);
    initValue(d, "ref_formats", formats);
    initValue(d, "ref_templates", tmpls);
}

void doDataset(Args& a, Fixture& f) {
    std::string label = f.objectLabel(a);
    tag_t made = 0;
    // The dataset is created as its owner through the public create call, which applies its name
    // and length checks.
    f.asOwner(a, [&] {
        std::string type = a.need("type");
        tag_t dt = existing("DatasetType", type, "dataset type");
        f.check(AE_create_dataset_with_id(dt, a.need("name").c_str(), a.opt("desc").c_str(), nullptr, nullptr, &made),
                "dataset");
        const Object* dto = find(dt);
        // The tool is the one given, else the type's default_tool, else its first listed tool,
        // else none.
        tag_t tool = a.has("tool") ? existing("Tool", a.opt("tool"), "tool") : getTag(*dto, "default_tool");
        if (!tool) {
            std::vector<tag_t> tools = getTags(*dto, "list_of_tools");
            tool = tools.empty() ? 0 : tools.front();
        }
        if (tool) initValue(*find(made), "tool_used", std::vector<tag_t>{tool});
        std::vector<std::string> formats =
            tool ? getStrings(*find(tool), "output_formats") : std::vector<std::string>{};
        // The format defaults to the tool's first output format; an empty format leaves
        // format_used unset.
        std::string format = a.opt("format", formats.empty() ? "" : formats.front());
        if (!format.empty()) initValue(*find(made), "format_used", std::vector<std::string>{format});
        // The version must be 1 or more and is written onto the dataset's anchor.
        if (a.has("version")) {
            int version = number(a.opt("version"), "version");
            if (version < 1) bad("a dataset's version is 1 or more");
            initValue(*find(getTag(*find(made), "rev_chain_anchor")), "version", std::vector<int>{version});
        }
    });
    // Placed after the owner block, using the tag it set.
    f.placeObject(a, label, made);
}

const Statement kStatements[] = {
    {"tool", doTool},
    {"datasettype", doDatasetType},
    {"reference", doReference},
    {"dataset", doDataset, Needs::descriptors},
};

}  // namespace

// Hands the site loader the statement words this file handles, each with its handler.
site::Statements fixtureStatements() { return kStatements; }

}  // namespace vl::platform::ae
