#pragma once
// Failure codes the stand-in platform reports, with their texts. Codes the
// services name keep their numbers; the platform's own lie in 990000-990999.

namespace vl::platform {

enum ErrorCode : int {
    // Codes the services store or test by number.
    ERR_NOT_MODIFIABLE = 525084,
    ERR_INVALID_TAG = 7007,
    ERR_EMPTY_NAME = 6010,
    ERR_RELATE_TO_CONTAINER = 89015,
    ERR_NO_OUTPUT_FORMAT = 9008,       // the dataset's tool has no output format
    ERR_NO_SUCH_DATASET_TYPE = 9010,   // stored with the type name as its text
    ERR_TOOL_NOT_OF_TYPE = 26003,      // no such tool, or not a tool of the dataset's type
    ERR_NO_MASTER_FORM_TYPE = 35009,   // revise: no master-form relation type
    ERR_NO_TRANSIENT_VOLUME = 1700,  // the site has no transient volume
    ERR_ITEM_ID_NOT_FOUND = 48008,      // no item bears the identifier
    ERR_REVISION_ID_NOT_FOUND = 48053,  // the item has no revision of that identifier

    // The core service library's own codes (214100-214231).
    ERR_LOGIN_WRONG_USER = 214100,   // the session's user is not the one asked for
    ERR_LOGIN_WRONG_GROUP = 214101,  // the session's group is not the one asked for
    ERR_LOGIN_WRONG_ROLE = 214102,   // the session's role is not the one asked for
    ERR_UNKNOWN_PREF_SCOPE = 214103,
    ERR_UNUSABLE_INPUT_OBJECT = 214110,    // an input object the query cannot be asked of
    ERR_WHERE_REFERENCED_FAILED = 214111,  // the referencers of an input object could not be listed
    ERR_WHERE_USED_FAILED = 214112,        // the parents of an input object could not be listed
    ERR_NO_RELATION_MATCH = 214116,        // no referencer through a relation a filter with type names names
    ERR_NO_TYPE_MATCH = 214117,            // referencers through a named relation, none of a listed type
    ERR_NO_REFERENCERS = 214118,           // the object store knows no referencer of the object
    ERR_DATASET_NAME_OR_TYPE_EMPTY = 214122,  // createDatasets: empty name or type
    ERR_REFERENCED_BY_NON_FOLDER = 214123,    // deleteObjects: referenced by more than folders
    ERR_EMPTY_REVISION_ID = 214124,           // revise: empty revision identifier
    ERR_EMPTY_FORM_PROPERTY = 214128,         // revise: form property with empty name or value
    ERR_POLICY_REFUSED = 214104,     // the object property policy could not be used (text: the policy)
    ERR_POLICY_PARSE = 214105,       // why the policy could not be read (text: the parser's message)
    ERR_SET_PROPERTY_FAILED = 214114,      // setProperties: a property could not be set
    ERR_EMPTY_DISPLAY_VALUE = 214129,      // setDisplayProperties: empty name or text
    ERR_DATASET_TYPE_NOT_FOUND = 214135,  // getDatasetTypeInfo: no dataset type has the name
    ERR_ID_VALIDATION_FAILED = 214141,     // the identifier validation exit failed
    ERR_NO_SUCH_RELATION_TYPE = 214150,
    ERR_NO_RELATION_FILTERS = 214160,      // a relation expansion without relation filters
    ERR_LOV_EMPTY_TYPE_NAME = 214170,      // getAttachedLOVs: an info without a type name
    ERR_LOV_EMPTY_PROPERTY_NAME = 214171,  // getAttachedLOVs: an empty property name
    ERR_OPERATION_NOT_AVAILABLE = 214200,  // the operation is not offered by this build
    ERR_TOO_MANY_IDENTIFIERS = 214201,     // more identifier pairs asked for than one input may have
    ERR_OBJECT_NOT_LOADED = 214231,        // a valid tag whose object could not be loaded
    ERR_TOO_MANY_UIDS = 214202,            // more uids asked for than one request may have
    ERR_NO_RELATION_TYPE = 214210,         // an empty relation type, and no preference names one
    ERR_NOTHING_TO_REUSE = 214211,         // createDatasets: no dataset made for the input to reuse
    ERR_NO_SUCH_UNIT = 214212,             // createItems: no unit of measure has the name
    ERR_NO_SUCH_FORM_TYPE = 214213,        // createItems: extended attributes for what is no form type
    ERR_EMPTY_LIST_VALUE = 214215,         // a "::"-separated list with an empty value before others
    ERR_NOT_AN_ITEM = 214216,              // generateRevisionIds: the uid names no item

    // The platform's own range.
    ERR_PLATFORM_BASE = 990000,
    ERR_INJECTED = 990001,        // a fault injected by a test
    ERR_NO_SUCH_OBJECT = 990002,  // tag or uid names no live object
    ERR_WRONG_CLASS = 990003,
    ERR_NO_SUCH_ATTRIBUTE = 990004,
    ERR_BAD_VALUE = 990005,
    ERR_NOT_LOCKED = 990006,
    ERR_ALREADY_LOCKED = 990007,
    ERR_NO_ACCESS = 990008,
    ERR_REFERENCED = 990009,  // deletion refused: still referenced
    ERR_NAME_TOO_LONG = 990010,
    ERR_DUPLICATE = 990011,
    ERR_NOT_FOUND = 990012,
    ERR_NO_MARKPOINT = 990013,
    ERR_BAD_ARGUMENT = 990014,
    ERR_NOT_LOGGED_IN = 990015,
    // Object store and core objects.
    ERR_WRONG_ARITY = 990016,        // single call on an array property or the reverse
    ERR_PROPERTY_READ_ONLY = 990017,
    ERR_STRING_TOO_LONG = 990018,
    ERR_ARRAY_TOO_LONG = 990019,
    ERR_TYPE_NOT_FOUND = 990020,
    ERR_NOT_A_RELATION_TYPE = 990021,
    ERR_READ_ONLY_OBJECT = 990022,
    ERR_REQUIRED_VALUE = 990023,
    ERR_NOT_IN_LOV = 990024,
    ERR_NAMING_RULE = 990025,
    ERR_NOT_AN_ITEM_TYPE = 990026,
    ERR_NOT_A_FORM_TYPE = 990027,
    ERR_NO_OWNER_MEMBERSHIP = 990028,  // new owner is not an active member of the group
    ERR_WRONG_REFERENCE_CLASS = 990029,
    ERR_REMOTE_OBJECT = 990030,        // object of another data manager
    // Session, administration and preferences.
    ERR_LOGIN_FAILED = 990040,    // unknown user or wrong password (one text for both)
    ERR_USER_INACTIVE = 990041,
    ERR_NOT_A_MEMBER = 990042,    // no active membership in that group and role
    ERR_NO_SUCH_GROUP = 990043,
    ERR_NO_SUCH_ROLE = 990044,
    ERR_PREF_NOT_FOUND = 990045,
    ERR_PREF_ACCESS = 990046,
    ERR_NOT_PRIVILEGED = 990047,
    // Datasets and tools.
    ERR_NO_SUCH_TOOL = 990060,
    ERR_NO_SUCH_REFERENCE = 990061,
    // Product structure.
    ERR_STRUCTURE_CYCLE = 990070,  // an occurrence would make a revision its own ancestor
    // Folders.
    ERR_FOLDER_CYCLE = 990071,  // a folder put into itself or into a folder below it
    ERR_FOLDER_NOT_EMPTY = 990160,  // a folder that holds entries is not deleted
    ERR_ENTRY_NOT_RESTORED = 990161,  // a failed deletion or removal could not put a folder entry back
    // File tickets and dataset files.
    ERR_NOT_A_FILE = 990120,            // a read ticket asked for what is no live file
    ERR_BAD_RECORD_COUNT = 990121,      // a negative count, or records missing
    ERR_OBJECT_REFERENCE = 990122,      // the named reference takes no files (objects, or nothing)
    ERR_FILE_TYPE_MISMATCH = 990123,    // text file for a binary reference, or the reverse
    ERR_EXTENSION_MISMATCH = 990124,    // the extension fits none of the reference's templates
    ERR_BAD_FILE_NAME = 990125,         // empty, too long, or not a name to save a file under
    ERR_NOT_A_DATASET = 990126,         // a commit names what is no live dataset
    ERR_NO_VOLUME = 990127,             // the site has no volume to put files on
    ERR_BAD_TICKET = 990128,            // no such write ticket: spent already, or out of time
    ERR_TICKET_MISMATCH = 990129,       // issued for other values than the commit names
    ERR_FILE_EXISTS = 990130,           // a file of that name is under that reference
    // Reservations.
    ERR_ALREADY_RESERVED = 990131,
    ERR_NOT_RESERVED = 990132,
    ERR_RESERVED_BY_OTHER = 990133,
    ERR_RESERVED_NOT_DELETED = 990150,  // a checked-out object (or an item with one) is not deleted
    // Access.
    ERR_PROPERTY_NOT_READABLE = 990140,  // no reply carries the property (a password hash)
    // Request-level failures answered by the skeleton base.
    ERR_BAD_REQUEST = 990050,        // the request document could not be read
    ERR_UNKNOWN_OPERATION = 990051,  // no such operation in the service
    ERR_INTERNAL = 990052,           // an unexpected failure inside an operation
    ERR_PLATFORM_LAST = 990999,
};

// A code's text is what its errors carry when nothing more precise is stored;
// the advice says what the code means to a client and what the client can do,
// for the error reference (docs/errors.md is written from this table, and a
// code without advice fails its check).
struct ErrorText {
    int code;
    const char* text;
    const char* advice = nullptr;
};

inline constexpr ErrorText kErrorTexts[] = {
    {ERR_NOT_MODIFIABLE, "container is not modifiable",
     "The session's user may not write that object (a container, a parent or an object to change): only its owner "
     "and an administration group's members may, while it is checked out only its holder, and nobody writes a "
     "read-only object (the message, where there is one, says which). Log in as its owner, wait for the holder's "
     "check-in, or pick an object the user owns."},
    {ERR_INVALID_TAG, "invalid tag",
     "A uid names no object the operation can use: it is empty, unknown, deleted, or of the wrong kind for its "
     "place. Its message quotes the uid as sent (`invalid tag: \"QAbc...\"`, `invalid tag: \"\"` for an empty "
     "one), whichever operation and field it came in, so a request that sent several tells which one it is. Send "
     "the uid of a live object of the kind asked for, as a reply gave it."},
    {ERR_EMPTY_NAME, "a name is required",
     "A new object was asked for without a name. Give it a name."},
    {ERR_RELATE_TO_CONTAINER, "the object could not be related to its container",
     "The object was made but could not be related to its container or parent, and nothing more precise was "
     "reported. Check that the container is live and writable, then relate the object with createRelations."},
    {ERR_NO_OUTPUT_FORMAT, "the dataset's tool has no output format",
     "The tool chosen for the dataset writes no format, so no dataset can be made with it. Name another of the "
     "type's tools in `toolUsed`."},
    {ERR_NO_SUCH_DATASET_TYPE, "no such dataset type",
     "No dataset type has the name given (the name is the error's text). Take a name from getDatasetTypeInfo, "
     "which lists every type when asked for none."},
    {ERR_TOOL_NOT_OF_TYPE, "no such tool, or not a tool of the dataset's type",
     "The tool named does not exist or is not one of the dataset type's tools, or the type has no default tool. "
     "Leave `toolUsed` empty for the type's default, or name one of its tools. A dataset's `tool_used` written "
     "through a property call is refused alike, its message naming the tool, the type and the type's tools."},
    {ERR_NO_MASTER_FORM_TYPE, "the master form relation type cannot be found",
     "The site declares no master-form relation type, so nothing can be revised. A site administrator must declare "
     "it; a client can do nothing about it."},
    {ERR_NO_TRANSIENT_VOLUME, "the site has no transient volume",
     "The site has no transient volume: getVLSessionInfo still answers, without its root. Nothing to do unless the "
     "client needs the transient volume."},
    {ERR_ITEM_ID_NOT_FOUND, "no item has that identifier",
     "No item has the identifier asked for (identifiers compare exactly). Check the identifier, or find items "
     "another way."},
    {ERR_REVISION_ID_NOT_FOUND, "the item has no revision of that identifier",
     "The item exists but has no revision of that identifier (the message quotes the item and the revision "
     "identifiers as sent: `\"BRK-0200\", \"C\"`). Ask without revision identifiers to get its revisions."},
    {ERR_LOGIN_WRONG_USER, "the session's user is not the user asked for",
     "The user id asked for is not the session's exactly: login finds a user whatever the letter case, then the id "
     "must be written as the site writes it (`user_id`); loginSSO finds another user's session. Log in again with "
     "the id as written."},
    {ERR_LOGIN_WRONG_GROUP, "the session's group is not the group asked for",
     "The session's group is not the one asked for (names compare exactly; loginSSO finds the session in another "
     "group). Ask getGroupMembership for the user's groups and log in again with one of them."},
    {ERR_LOGIN_WRONG_ROLE, "the session's role is not the role asked for",
     "The session's role is not the one asked for (names compare exactly). Ask getGroupMembership for the user's "
     "roles and log in again with one of them."},
    {ERR_UNKNOWN_PREF_SCOPE, "unknown preference scope",
     "A preference scope is not one of \"all\", \"user\", \"role\", \"group\" and \"site\" (exactly). Use one of "
     "them."},
    {ERR_UNUSABLE_INPUT_OBJECT, "the input object cannot be used for this query",
     "An input object is null, deleted, unknown, or of a kind the query does not take. Send live objects of the "
     "kinds the operation lists."},
    {ERR_WHERE_REFERENCED_FAILED, "the referencers of the object could not be listed",
     "The store could not list what refers to the object; the error before it says why. Referencers already listed "
     "stay in the reply."},
    {ERR_WHERE_USED_FAILED, "the parents of the object could not be listed",
     "The structure query for the object failed; the error before it says why. Retry with other settings, or ask "
     "about another revision."},
    {ERR_NO_RELATION_MATCH, "no referencer is related through a relation of the filters",
     "The object has referencers, but none through a relation the filters name. Check the filters' relation names "
     "(exact), or ask whereReferenced for every referencer."},
    {ERR_NO_TYPE_MATCH, "no referencer related through a relation of the filters is of a listed type",
     "Referencers were found through a named relation, but none of a type the filter lists. Add their type names "
     "to the filter."},
    {ERR_NO_REFERENCERS, "the object has no referencers",
     "Nothing refers to the object. Nothing to do: the answer is that there are none."},
    {ERR_DATASET_NAME_OR_TYPE_EMPTY, "a dataset needs a name and a type",
     "A dataset input has an empty name or type. Give both."},
    {ERR_REFERENCED_BY_NON_FOLDER, "the object is referenced by more than folders",
     "The object the message names is still referred to by something other than a folder, so it is not deleted. "
     "Delete those relations or references first (whereReferenced lists them)."},
    {ERR_EMPTY_REVISION_ID, "a revision identifier is required",
     "A revise entry has no new revision identifier. Give one, for example from generateRevisionIds."},
    {ERR_EMPTY_FORM_PROPERTY, "a form property needs a name and a value",
     "A property for the master form has an empty name or value. Give both, or leave the entry out."},
    {ERR_POLICY_REFUSED, "the object property policy could not be used",
     "The object property policy sent could not be installed (its text is the error's). The one installed before "
     "stays. Send \"empty\" or a well-formed policy document."},
    {ERR_POLICY_PARSE, "the object property policy could not be read",
     "Why the policy could not be read: the parser's message, with its line. Correct the policy document."},
    {ERR_SET_PROPERTY_FAILED, "the property could not be set",
     "A property could not be set; the errors beside it say why (an unknown name, a value that does not convert or "
     "fit). The object's other properties were still set."},
    {ERR_EMPTY_DISPLAY_VALUE, "a property name and a display value are required",
     "A display value has an empty property name or text. Give both; the other properties of the object are still "
     "set."},
    {ERR_DATASET_TYPE_NOT_FOUND, "no dataset type has that name",
     "No dataset type has the name (the error is keyed by it). Ask with no name to list every type."},
    {ERR_ID_VALIDATION_FAILED, "the identifiers could not be validated",
     "The site's identifier validation failed for the input (an unknown item type, for one); it gets no output, so "
     "later outputs move up. Check the item type, then ask again."},
    {ERR_NO_SUCH_RELATION_TYPE, "no relation type has that name",
     "No relation type has the name given. Use a relation type of the site (the object model lists them), or an "
     "empty name for every type."},
    {ERR_NO_RELATION_FILTERS, "no relation filters were given",
     "A relation expansion was asked without relation filters. Give at least one filter (an empty relation name "
     "matches every type)."},
    {ERR_LOV_EMPTY_TYPE_NAME, "a type name is required",
     "An input names no type, so its properties are not looked up. Give the type name."},
    {ERR_LOV_EMPTY_PROPERTY_NAME, "a property name is required",
     "An input lists an empty property name. Leave it out or name a property."},
    {ERR_OPERATION_NOT_AVAILABLE, "the operation is not available",
     "This build does not offer the operation. Use another operation for the task."},
    {ERR_TOO_MANY_IDENTIFIERS, "too many identifiers requested (at most 10000 per input)",
     "One input asked for more identifiers than one input may have. Ask in several inputs or requests."},
    {ERR_OBJECT_NOT_LOADED, "the object could not be loaded",
     "A valid uid whose object could not be loaded. Retry; if it persists the object is damaged: report it."},
    {ERR_TOO_MANY_UIDS, "too many uids requested (at most 10000 per request)",
     "More uids were asked for than one request may have; none were made. Ask in several requests."},
    {ERR_NO_RELATION_TYPE, "no relation type was given, and no preference names one for the two types",
     "An input left its relation type empty and no preference names one for the two objects' types (the message "
     "names them). Name the relation type in the input."},
    {ERR_NOTHING_TO_REUSE, "no dataset was made for this input to reuse",
     "createDatasets reuses the dataset made for an input's client id (or, for an empty client id, the latest one "
     "made), and there is none: no dataset was made yet, or its input failed and was rolled back. Give the input a "
     "client id of its own to make a dataset."},
    {ERR_NO_SUCH_UNIT, "no unit of measure has that name",
     "createItems takes a unit by its symbol, and no unit has the one given (the message names it); the input made "
     "nothing. Take a symbol from getItemCreationRelatedInfo, or leave the unit empty."},
    {ERR_NO_SUCH_FORM_TYPE, "no form type has that name",
     "An extended attributes entry names an objectType that is no form type at all (the message names it); the "
     "input made nothing. Name the master form types of the item type (getItemCreationRelatedInfo lists them)."},
    {ERR_EMPTY_LIST_VALUE, "an empty value between \"::\" separators would drop the values after it",
     "A list property's form attribute holds an empty value before others (\"a::::b\", \"::a\"); the message names "
     "the property, and nothing was stored. Leave out the empty value."},
    {ERR_NOT_AN_ITEM, "the uid names no item",
     "generateRevisionIds numbers the revisions of an item, and the uid given names no object or an object that "
     "is not an item (the message names it). Send the item's uid, or the null reference for a new item."},
    {ERR_INJECTED, "injected failure",
     "A failure injected by a test of the platform. A client never meets it on a real site."},
    {ERR_NO_SUCH_OBJECT, "no such object",
     "A uid names no live object (unknown, or deleted). Use uids from recent replies; a deleted object's uid never "
     "names an object again."},
    {ERR_WRONG_CLASS, "object is not of the expected class",
     "The object is of another class than the place allows (a dataset where a folder is needed, for one; a user "
     "or group, which has no owner, given a new owner; an object that is not an item revision where one is "
     "revised or saved as a new item). The message says what was expected and names the object. Send an object "
     "of the right class. A deep copy (revise, saveAsNewItem) copies only datasets, forms and folders: anything "
     "else the site's rules would copy refuses the copy, naming it; take it out of the relation the site copies, "
     "or relate it by one the site references."},
    {ERR_NO_SUCH_ATTRIBUTE, "no such attribute or property",
     "The object's type has no property of that name (names compare exactly); the message quotes the name as "
     "sent and names the type (`\"weight\" of Item`, `\"\" of Item` for an empty name). Take names from the "
     "object model or the type service."},
    {ERR_BAD_VALUE, "value does not fit the property",
     "A value does not convert to the property's type (the message names the text and why): a number must be the "
     "whole text and in range (\"12abc\", \"1e999\" are refused), a logical one of 1, true, True, TRUE, yes, Yes, "
     "0, false, False, FALSE, no, No, a date YYYY-MM-DD[THH:MM:SS], a reference a live object's uid. Send a value "
     "of the property's type."},
    {ERR_NOT_LOCKED, "object is not locked for change",
     "An object was changed without being open for change. The operations open what they change, so a client "
     "should not meet it: report it."},
    {ERR_ALREADY_LOCKED, "object is locked by another session",
     "Another session has the object open for change. Retry later."},
    {ERR_NO_ACCESS, "access denied",
     "The session's user may not do this to the object (the message says who, what and which object): writing, "
     "relating to it as the primary and asking for a ticket to write its files need its owner or an "
     "administration group's member (while another user holds it checked out, the refusal is 990133), and nothing "
     "writes a read-only object. A deletion asks the same of each part it takes along and each object it changes, "
     "and a replacing commit of the file record it takes out: the message then names that object and its owner "
     "(a part, also what it goes with and as what). Objects of a class that is not deleted here (users, groups, "
     "members, roles, types, lists of values) are deleted by no one, by name or along with anything: take such a "
     "part off first (deleteRelations). A cancel of a check-out asks it of the held object and of each file record "
     "it puts back or deletes, naming the object and its owner: a holder who gave the object away checks it in "
     "instead. Log in as its owner, or ask its owner to change ownership."},
    {ERR_REFERENCED, "object is still referenced",
     "The object is still referred to, so it is not deleted; the text names the object and what refers to it, by "
     "its class, name and the property through which it refers (a structure line under a revision: a PSOccurrence "
     "through its parent_rev), or says that a revision is its item's only one, which goes when the item is "
     "deleted. Remove the reference (delete the occurrence), or save or discard the referrer's pending change, then "
     "retry; delete the item itself rather than its only revision."},
    {ERR_NAME_TOO_LONG, "name is too long",
     "A name is longer than its limit (type, class, user, group and role names hold 32 bytes). Use a shorter name."},
    {ERR_DUPLICATE, "an object with that identity already exists",
     "An object with that identity exists already: a taken key value (an item id), an existing relation, an "
     "existing revision identifier, the master form an item or revision has already. Choose another value, or "
     "use the existing object (take a master form off first to give its item another)."},
    {ERR_NOT_FOUND, "not found",
     "What was named does not exist (a type, an item, a preference or a folder entry, depending on the call; the "
     "text says what). Check the name."},
    {ERR_NO_MARKPOINT, "no such markpoint",
     "An internal roll-back point is missing. A client should not meet it: report it."},
    {ERR_BAD_ARGUMENT, "invalid argument",
     "A value the call needs is empty or out of range (the text says which). Correct the request."},
    {ERR_NOT_LOGGED_IN, "no session",
     "No session is open: every operation but login and loginSSO needs one, and nothing was read, counted or "
     "made. Log in first (\"Core-2006-03-Session\" login)."},
    {ERR_WRONG_ARITY, "single value asked of an array property, or the reverse",
     "A single value was sent for a list property, or several for a single one. Send as many values as the "
     "property holds (the object model says which are lists)."},
    {ERR_PROPERTY_READ_ONLY, "property is read-only",
     "The property cannot be written by clients (set by the system, or closed by the site's rules); the message "
     "names the property and the object. Leave it out."},
    {ERR_STRING_TOO_LONG, "text is longer than the property allows",
     "A text is longer than the property allows; limits count UTF-8 bytes, not characters, and nothing is cut. "
     "Send a shorter text."},
    {ERR_ARRAY_TOO_LONG, "more values than the property allows",
     "More values than the list property holds. Send fewer."},
    {ERR_TYPE_NOT_FOUND, "no such type",
     "No type has the name given (names compare exactly). Take a type name from the object model."},
    {ERR_NOT_A_RELATION_TYPE, "not a relation type",
     "The name given as a relation type names another kind of type. Use a relation type."},
    {ERR_READ_ONLY_OBJECT, "object is read-only",
     "The object is read-only: nobody may change, lock, delete or give it away. Choose another object."},
    {ERR_REQUIRED_VALUE, "a required property has no value",
     "A required property would be left without a value on save. Give it a value. A deep copy (revise, "
     "saveAsNewItem) cannot copy a secondary whose required property is a key, which stays its own: the "
     "message names it and the property; take it out of the relation the site copies, or relate it by one the "
     "site references."},
    {ERR_NOT_IN_LOV, "value is not in the property's list of values",
     "The value is not one of the property's exhaustive list of values. Send one of its values (getAttachedLOVs "
     "names the list; its `lov_values` hold them)."},
    {ERR_NAMING_RULE, "value does not match the naming rule",
     "The value does not match the property's naming rule (a document's item id \"DOC-nnnn\", for one). Send a "
     "matching value, or leave it empty for a generated one."},
    {ERR_NOT_AN_ITEM_TYPE, "not an item type",
     "The type named is not an item type. Name an item type (Item or one below it)."},
    {ERR_NOT_A_FORM_TYPE, "not a form type",
     "The type named is not a form type. Name a form type."},
    {ERR_NO_OWNER_MEMBERSHIP, "the new owner is not an active member of the group",
     "The new owner is not an active member of the new group. Choose a group the user is an active member of."},
    {ERR_WRONG_REFERENCE_CLASS, "referenced object is not of the class the property allows",
     "A reference names an object of a class the property does not take, or a master form is no form of the type "
     "its item or revision takes (or the primary takes none); the message names the object and its class. Send an "
     "object of the class the property refers to, or a form of the item type's master form type."},
    {ERR_REMOTE_OBJECT, "object belongs to another data manager",
     "The object is held by another site's data manager and cannot be changed here."},
    {ERR_LOGIN_FAILED, "invalid user id or password",
     "The user id or the password is wrong; which one is not told. Check both."},
    {ERR_USER_INACTIVE, "user is inactive",
     "The user is inactive and may not log in. An administrator must make the user active."},
    {ERR_NOT_A_MEMBER, "user is not an active member of that group with that role",
     "The user has no active membership in that group with that role. Ask getGroupMembership for the user's "
     "memberships and choose one."},
    {ERR_NO_SUCH_GROUP, "no such group",
     "No group has that name. Check the name (exact)."},
    {ERR_NO_SUCH_ROLE, "no such role",
     "No role has that name. Check the name (exact)."},
    {ERR_PREF_NOT_FOUND, "no such preference",
     "No preference has that name in the scope searched. Check the name, or search the scope \"all\"."},
    {ERR_PREF_ACCESS, "preference may not be written at that level",
     "Only an administration group's member writes a preference at the level the message names (site, group or "
     "role). Write it at the user level, or log in to an administration group."},
    {ERR_NOT_PRIVILEGED, "needs an administration group",
     "The call needs a session in an administration group. Log in to one."},
    {ERR_NO_SUCH_TOOL, "no such tool",
     "No tool has that name. Check the name, or leave it empty for the dataset type's default."},
    {ERR_NO_SUCH_REFERENCE, "no such named reference",
     "The dataset type has no named reference of that name. Take reference names from getDatasetTypeInfo."},
    {ERR_STRUCTURE_CYCLE, "the occurrence would make a revision its own ancestor",
     "The occurrence would make a revision its own ancestor. Choose another parent or child."},
    {ERR_FOLDER_CYCLE, "a folder cannot be put into itself or into a folder below it",
     "A folder cannot go into itself or into a folder below it (the text names both). Choose another folder."},
    {ERR_FOLDER_NOT_EMPTY, "a folder that holds entries is not deleted",
     "Deleting a folder would leave its entries in no folder (the message names the folder and how many entries it "
     "holds). Move or delete its entries first (moveToNewFolder, deleteRelations, deleteObjects)."},
    {ERR_ENTRY_NOT_RESTORED, "a folder entry could not be put back",
     "A deletion or a removal from a folder failed after it had taken the object out of the folder, and the "
     "object could not be put back (the message names the object and the folder): it still exists, but that "
     "folder no longer holds it. File it again if it belongs there (createRelations with the folder as primary)."},
    {ERR_NOT_A_FILE, "not a file",
     "A read ticket was asked for something that is not a live file. Send the uid of a dataset's file."},
    {ERR_BAD_RECORD_COUNT, "the record count does not fit the records given",
     "The platform got a file record count that does not fit its records. A client should not meet it: report it."},
    {ERR_OBJECT_REFERENCE, "the named reference takes no files",
     "The named reference holds objects, or nothing, not files. Take a reference that getDatasetTypeInfo lists "
     "with a file format."},
    {ERR_FILE_TYPE_MISMATCH, "the file type does not fit the reference's format",
     "`isText` does not fit the reference's format (true exactly for TEXT). Set it as the format asks."},
    {ERR_EXTENSION_MISMATCH, "the file's extension fits none of the reference's templates",
     "The file's extension fits none of the reference's templates (getDatasetTypeInfo lists them). Rename the "
     "file. A file record's new `original_file_name` is asked the same in every dataset that lists it; the "
     "message then names the name, the reference with its templates and the dataset."},
    {ERR_BAD_FILE_NAME,
     "a file name has 1 to 256 bytes, is not blank, holds no control character, is not absolute, has no \"..\" "
     "part and names a file, not a folder",
     "Clients save a file under the name it was committed with, so the name must name a file inside the folder it "
     "is saved to. The message names the file name and what is wrong: empty or blank, longer than 256 bytes, a "
     "control character (a tab, a newline), absolute (beginning with `/` or `\\`, or a drive letter and `:`), a "
     "`..` part, or a last part that is empty or `.` (`docs/`, `.`: a folder) or blank (`docs/ `). Directory parts "
     "(`docs/notes.txt`) are allowed. The same rule and code answer every call that writes a file's name "
     "(getDatasetWriteTickets; setProperties, setDisplayProperties and createOrUpdateForms of "
     "`original_file_name`). Send another name."},
    {ERR_NOT_A_DATASET, "not a dataset",
     "The object a commit names is not a live dataset. Send the dataset's uid."},
    {ERR_NO_VOLUME, "the site has no volume",
     "The site has no volume to put files on. An administrator must add one."},
    {ERR_BAD_TICKET, "no such write ticket, or it was used already or is out of time",
     "The write ticket is unknown, spent by an earlier commit, or older than its hour. Ask getDatasetWriteTickets "
     "for a new one."},
    {ERR_TICKET_MISMATCH, "the ticket was issued for another dataset type or name, version, reference or file",
     "A write ticket is bound to what it was asked for: a dataset type's name, a dataset's name, a reference, a "
     "file name and a version, not to one dataset. It commits into a dataset of that type and name that the "
     "session may write, at that version, under that reference and file name; the commit named something else. "
     "Ask a ticket for the values the commit names."},
    {ERR_FILE_EXISTS, "a file of that name is under that reference already",
     "A file of that name is under the reference already. Set `allowReplace` to replace it, or use another name. "
     "A file record renamed to the name of another file under its reference, in any dataset that lists it, is "
     "refused alike; the message then names the name, the reference and the dataset."},
    {ERR_ALREADY_RESERVED, "the object is checked out already",
     "The object is checked out already (the message names it and its holder). Its holder checks it in or cancels "
     "the check-out first."},
    {ERR_NOT_RESERVED, "the object is not checked out",
     "The object is not checked out. Nothing to check in or cancel."},
    {ERR_RESERVED_BY_OTHER, "the object is checked out by another user",
     "Another user holds the check-out (the message names the holder). While it is checked out only the holder "
     "changes the object, relates to it, gets tickets to write its files, checks it in or cancels the check-out, "
     "and changes what goes with it: a held form's master-form relation, a file record a held dataset lists or "
     "keeps; wait for the holder."},
    {ERR_PROPERTY_NOT_READABLE, "the property is not readable",
     "The property is never answered (a user's password hash); the message names it. Leave it out of the request "
     "and of the property policy."},
    {ERR_RESERVED_NOT_DELETED, "a checked-out object is not deleted; check it in or cancel the check-out first",
     "The object, or one that its deletion would take along (an item's revision), is checked out, or it is a file "
     "record a checked-out dataset keeps (a replacing commit took it out of the list while the dataset was held); "
     "the message names the object, or the dataset, and the holder. Its holder checks it in or cancels the "
     "check-out, then delete it."},
    {ERR_BAD_REQUEST, "the request document could not be read",
     "The request document could not be read: not well-formed, a root element that is not the operation's request "
     "type, an unknown attribute or element, or a value of the wrong form (the message gives the line). Correct "
     "the document; nothing was done."},
    {ERR_UNKNOWN_OPERATION, "the service has no such operation",
     "The service has no operation of that name (names compare exactly). Take operation names from the operations "
     "reference."},
    {ERR_INTERNAL, "internal error",
     "An unexpected failure inside the operation; what it did before is not undone. Report it with the request."},
};

constexpr bool codesAreUnique() {
    for (const auto& a : kErrorTexts) {
        int seen = 0;
        for (const auto& b : kErrorTexts) seen += a.code == b.code;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(codesAreUnique(), "two error texts share a code");

}  // namespace vl::platform
