// Reading and writing attribute values: journal, saved values, references and keys kept right.
#include "pom/values.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/quoted.hxx"
#include "pom/errors.hxx"
#include "pom/store_internal.hxx"

#include <string>
#include <utility>
#include <vector>

namespace vl::platform::store {

// The reverse references change by the difference only: what lies between
// the common head and tail of the old and new lists.
void applyValue(Store& s, Object& o, int i, Slot v, const SharedEnds* known) {
    s.sinceFixture.note(o.tag);
    const AttrDef& a = o.cls->attrs[i];
    if (a.key) unindexKey(s, o, a);
    if (isReference(a.type)) {
        const std::span<const tag_t> before = o.values[i].tags(), after = v.tags();
        const SharedEnds e = known ? *known : sharedEnds(before, after);
        const auto dropped = before.subspan(e.head, before.size() - e.head - e.tail);
        const auto added = after.subspan(e.head, after.size() - e.head - e.tail);
        dropRefs(s, o.tag, dropped);
        addRefs(s, o.tag, added);
        if (SavedValue* kept = savedOf(s, o, i)) {
            if (kept->derived) ownSaved(*kept, o);
            countUnsaved(s, o.tag, dropped, -1);
            countUnsaved(s, o.tag, added, 1);
        }
    }
    o.values[i] = std::move(v);
    if (a.key) indexKey(s, o, a);
}

void reinsertTag(Store& s, Object& o, int i, tag_t t, const std::vector<int>& positions) {
    s.sinceFixture.note(o.tag);
    SavedValue* kept = savedOf(s, o, i);
    // A saved value derived from the list is made before the list changes.
    if (kept && kept->derived) ownSaved(*kept, o);
    for (int at : positions) o.values[i].insertTag(static_cast<std::size_t>(at), t);
    const int n = static_cast<int>(positions.size());
    addRef(s, o.tag, t, n);
    if (kept) countUnsaved(s, o.tag, t, n);
}

int attr(const Object& o, std::string_view name) { return o.cls->attr(name); }

Value value(const Object& o, int index) { return o.values.at(index).value(); }

// Keeps the saved value of attribute i before its first change since the
// last save; marks the object as having unsaved changes. Before a removal
// from a list, the saved value is derived from the list; before any other
// change, a derived one becomes its own.
static SavedValue& rememberSaved(Store& s, Object& o, int i, bool removal = false) {
    SavedValues& saved = savedOf(s, o.tag);
    o.pending = true;
    for (SavedValue& v : saved)
        if (v.attr == i) {
            if (v.derived && !removal) ownSaved(v, o);
            return v;
        }
    if (removal) {
        SavedValue& v = saved.emplace_back(i, Slot());
        v.derived = true;  // nothing removed yet: nothing to count
        return v;
    }
    SavedValue& v = saved.emplace_back(i, o.values[i].keep());
    indexSavedValue(s, o, v, true);
    return v;
}

static int setValueImpl(Object& o, int i, Slot next, bool baseline, const SharedEnds* known = nullptr) {
    Store& s = S();
    if (i < 0 || i >= static_cast<int>(o.values.size())) return fail(ERR_NO_SUCH_ATTRIBUTE);
    const AttrDef& a = o.cls->attrs[i];
    if (known) {
        const std::size_t held = o.values[i].tags().size();
        if (next.index() != kValueIndex<tag_t> || o.values[i].index() != kValueIndex<tag_t>)
            known = nullptr;  // not two tag lists: measure anew
        else if (known->head == held && held == next.tags().size())
            return 0;
    }
    if (!known && o.values[i] == next) return 0;
    if (a.key) {
        char buffer[16];
        const std::string_view text = keyTextOf(next, buffer);
        // A value another object keeps as its saved one is still its: a
        // refresh of that object takes it back.
        if (const tag_t holder = text.empty() ? 0 : keyHolder(s, a.declaringClass, text, true, o.tag)) {
            const std::string taken = a.name + " \"" + std::string(text) + "\" ";
            if (keyHolder(s, a.declaringClass, text, false, o.tag)) return fail(ERR_DUPLICATE, taken + "is taken");
            return fail(ERR_DUPLICATE, taken + "stays " + s.objects.find(holder)->uid +
                                           "'s until its unsaved change is saved or discarded");
        }
    }
    touch(o);
    if (!baseline || o.pending) rememberSaved(s, o, i);
    changeValue(s, o, i, std::move(next), known);
    return 0;
}

int setValue(Object& o, int index, Value v) { return setValueImpl(o, index, Slot(std::move(v)), false); }
int setValue(Object& o, int index, Slot v) { return setValueImpl(o, index, std::move(v), false); }

int setValue(Object& o, int index, Value v, SharedEnds known) {
    return setValue(o, index, Slot(std::move(v)), known);
}
int setValue(Object& o, int index, Slot v, SharedEnds known) {
    return setValueImpl(o, index, std::move(v), false, &known);
}

int setValue(Object& o, std::string_view name, Value v) { return setValue(o, name, Slot(std::move(v))); }
int setValue(Object& o, std::string_view name, Slot v) {
    int i = o.cls->attr(name);
    if (i < 0) return fail(ERR_NO_SUCH_ATTRIBUTE, quoted(name) + " of " + o.cls->name);
    return setValueImpl(o, i, std::move(v), false);
}

int setCommitted(Object& o, int i, Value v) {
    const bool pending = o.pending;
    if (int rc = setValue(o, i, std::move(v))) return rc;
    Store& s = S();
    if (!pending) {
        takeSaved(s, o);
    } else {
        // The new value is now the saved one of that attribute.
        for (SavedValue& v : s.saved[o.tag])
            if (v.attr == i) {
                indexSavedValue(s, o, v, false);
                v.value = o.values[i];
                v.derived = false;
                v.removed.clear();
                indexSavedValue(s, o, v, true);
            }
    }
    return 0;
}

int initValue(Object& o, std::string_view name, Value v) { return initValue(o, name, Slot(std::move(v))); }
int initValue(Object& o, std::string_view name, Slot v) {
    int i = o.cls->attr(name);
    if (i < 0) return fail(ERR_NO_SUCH_ATTRIBUTE, quoted(name) + " of " + o.cls->name);
    return setValueImpl(o, i, std::move(v), true);
}

std::string getString(const Object& o, std::string_view name) {
    int i = o.cls->attr(name);
    return i < 0 ? std::string() : std::string(o.values[i].firstString());
}

std::vector<std::string> getStrings(const Object& o, std::string_view name) {
    int i = o.cls->attr(name);
    if (i < 0 || o.values[i].index() != kValueIndex<std::string>) return {};
    return std::get<std::vector<std::string>>(o.values[i].value());
}

tag_t getTag(const Object& o, std::string_view name) {
    int i = o.cls->attr(name);
    if (i < 0) return 0;
    std::span<const tag_t> t = o.values[i].tags();
    return t.empty() ? 0 : t[0];
}

std::span<const tag_t> tagsOf(const Object& o, std::string_view name) {
    const int i = o.cls->attr(name);
    return i < 0 ? std::span<const tag_t>() : o.values[i].tags();
}

std::vector<tag_t> getTags(const Object& o, std::string_view name) {
    const std::span<const tag_t> t = tagsOf(o, name);
    return {t.begin(), t.end()};
}

int getInt(const Object& o, std::string_view name, int fallback) {
    int i = o.cls->attr(name);
    const int* v = i < 0 ? nullptr : o.values[i].first<int>();
    return v ? *v : fallback;
}

bool getLogical(const Object& o, std::string_view name) {
    int i = o.cls->attr(name);
    const char* v = i < 0 ? nullptr : o.values[i].first<char>();
    return v && *v;
}

date_s getDate(const Object& o, std::string_view name) {
    int i = o.cls->attr(name);
    const date_s* v = i < 0 ? nullptr : o.values[i].first<date_s>();
    return v ? *v : date_s{};
}

int setString(Object& o, std::string_view name, const std::string& v) {
    return setValue(o, name, v.empty() ? Slot::null(kValueIndex<std::string>) : Slot::text(v));
}
int setStrings(Object& o, std::string_view name, std::vector<std::string> v) {
    return setValue(o, name, std::move(v));
}
int setTag(Object& o, std::string_view name, tag_t v) {
    return setValue(o, name, v ? Slot::one<tag_t>(v) : Slot::null(kValueIndex<tag_t>));
}
int setTags(Object& o, std::string_view name, std::vector<tag_t> v) { return setValue(o, name, std::move(v)); }
int setInt(Object& o, std::string_view name, int v) { return setValue(o, name, Slot::one<int>(v)); }
int setLogical(Object& o, std::string_view name, bool v) { return setValue(o, name, Slot::one<char>(v ? 1 : 0)); }
int setDate(Object& o, std::string_view name, date_s v) {
    return setValue(o, name, v.year ? Slot::one<date_s>(v) : Slot::null(kValueIndex<date_s>));
}

int insertTag(Object& o, int i, int position, tag_t t) {
    Store& s = S();
    if (i < 0 || i >= static_cast<int>(o.values.size())) return fail(ERR_NO_SUCH_ATTRIBUTE);
    if (o.values[i].index() != kValueIndex<tag_t>) return fail(ERR_BAD_VALUE);
    touch(o);
    rememberSaved(s, o, i);
    journalValue(s, o, i);
    const std::size_t size = o.values[i].count();
    o.values[i].insertTag(position < 0 || static_cast<std::size_t>(position) >= size ? size
                                                                                     : static_cast<std::size_t>(position),
                          t);
    addRef(s, o.tag, t);
    countUnsaved(s, o.tag, t, 1);
    return 0;
}

int removeTag(Object& o, int i, tag_t t, std::vector<int>* positions) {
    if (i < 0 || i >= static_cast<int>(o.values.size())) return 0;
    Store& s = S();
    // The one reference the object holds to it is in this list at most: it
    // may be looked for from the last removal on, and nothing after it need
    // be looked at.
    const bool once = heldReferencers(s, t) && s.referencers[t].count(o.tag) == 1;
    const std::size_t at = o.values[i].find(t, once);
    if (at == SIZE_MAX) return 0;
    if (!o.cls->attrs[i].key) {
        // In place, as insertTag does: re-indexing a long list for one entry
        // would make emptying a folder quadratic.
        touch(o);
        SavedValue& kept = rememberSaved(s, o, i, true);
        const bool journal = journalsValue(s, o, i);
        // A derived saved value and the journal need where each entry stood.
        std::vector<int> spots;
        std::vector<int>* where = positions ? positions : journal || (kept.derived && !once) ? &spots : nullptr;
        const std::size_t first = where ? where->size() : 0;
        const int n = static_cast<int>(o.values[i].eraseTags(at, t, once, where));
        if (journal)
            journalRemoval(s, o, i, t, std::vector<int>(where->begin() + static_cast<std::ptrdiff_t>(first), where->end()));
        dropRef(s, o.tag, t, n);
        countUnsaved(s, o.tag, t, -n);
        if (kept.derived) {
            // Entries taken out at once stood where they did before each other went.
            if (!where) kept.removed.emplace_back(static_cast<std::uint32_t>(at), t);
            else
                for (std::size_t k = first; k < where->size(); ++k)
                    kept.removed.emplace_back(static_cast<std::uint32_t>((*where)[k] - (k - first)), t);
            if (kept.removed.size() > SavedValue::kMostRemoved) ownSaved(kept, o);
        }
        return n;
    }
    const std::span<const tag_t> held = o.values[i].tags();
    std::vector<tag_t> kept;
    kept.reserve(held.size());
    int n = 0;
    for (std::size_t k = 0; k < held.size(); ++k) {
        if (held[k] == t) {
            ++n;
            if (positions) positions->push_back(static_cast<int>(k));
        } else {
            kept.push_back(held[k]);
        }
    }
    setValue(o, i, std::move(kept));
    return n;
}

}  // namespace vl::platform::store
