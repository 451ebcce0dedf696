#pragma once
// Reading and writing the attribute values of an object.
#include "pom/objects.hxx"
#include "pom/pom_types.hxx"
#include "pom/slot.hxx"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vl::platform::store {

int attr(const Object& o, std::string_view name);  // -1 when none
Value value(const Object& o, int index);
// Replaces one value: journal, saved state, reverse references, keys. Fails
// (stored) for a key value another object holds.
int setValue(Object& o, int index, Value v);
int setValue(Object& o, std::string_view name, Value v);
// The same for a value held as it will be stored (Slot::text, Slot::one):
// a write of one element builds no vector.
int setValue(Object& o, int index, Slot v);
int setValue(Object& o, std::string_view name, Slot v);
// The same for a list of tags whose shared ends with the list held the
// caller has measured already (sharedEnds(held, new)).
int setValue(Object& o, int index, Value v, SharedEnds known);
int setValue(Object& o, int index, Slot v, SharedEnds known);
// The same while an object is being made: the value is part of its baseline
// (no saved-state snapshot).
int initValue(Object& o, std::string_view name, Value v);
int initValue(Object& o, std::string_view name, Slot v);
// A structural change (lists the platform keeps, ownership): committed at
// once, leaving any other unsaved change of the object pending.
int setCommitted(Object& o, int index, Value v);

std::string getString(const Object& o, std::string_view name);
std::vector<std::string> getStrings(const Object& o, std::string_view name);
tag_t getTag(const Object& o, std::string_view name);
std::vector<tag_t> getTags(const Object& o, std::string_view name);
// The same without a copy: good until the value changes.
std::span<const tag_t> tagsOf(const Object& o, std::string_view name);
int getInt(const Object& o, std::string_view name, int fallback = 0);
bool getLogical(const Object& o, std::string_view name);
date_s getDate(const Object& o, std::string_view name);
int setString(Object& o, std::string_view name, const std::string& v);
int setStrings(Object& o, std::string_view name, std::vector<std::string> v);
int setTag(Object& o, std::string_view name, tag_t v);
int setTags(Object& o, std::string_view name, std::vector<tag_t> v);
int setInt(Object& o, std::string_view name, int v);
int setLogical(Object& o, std::string_view name, bool v);
int setDate(Object& o, std::string_view name, date_s v);

// In-place edits of a reference array (no copy of the whole array).
int insertTag(Object& o, int index, int position, tag_t t);  // position < 0 or past the end appends
// Every entry; returns how many. `positions`, when given, gets where they
// stood (in the list before the removal).
int removeTag(Object& o, int index, tag_t t, std::vector<int>* positions = nullptr);

}  // namespace vl::platform::store
