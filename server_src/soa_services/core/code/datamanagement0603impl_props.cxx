// Data management 2006_03: reading properties, setting display values, and
// the "::"-separated property texts of new master forms.
#include "soa_services/core/code/datamanagement0603impl.hxx"

#include "aom/aom.hxx"
#include "aom/ostratype.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "foundation/ifail.hxx"
#include "foundation/vl_string.hxx"
#include "kernel/pref.hxx"
#include "kernel/session.hxx"
#include "pom/pom.hxx"
#include "propdesc/property_descriptor.hxx"
#include "sa/sa.hxx"
#include "soa_services/core/code/datamanagement_util.hxx"

#include <set>

namespace Velmora::Soa::Core::_2006_03 {

using Velmora::Soa::Server::ServiceData;

// Each object is checked for being valid and loaded. One that fails the check becomes a keyless
// partial error and is skipped. Every other object is returned as a plain object along with the
// asked properties, so a bad tag never stops the rest.
ServiceData DataManagementImpl::getProperties(const std::vector<Tag>& objects,
                                              const std::vector<std::string>& attributes) {
    ServiceData data;
    // The set orders the names and drops repeats, so a name asked twice is added only once per
    // object.
    const std::set<std::string> names(attributes.begin(), attributes.end());
    for (const Tag& object : objects) {
        try {
            DataManagementUtil::checkValidAndLoaded(object, vl::platform::ERR_INVALID_TAG);
        } catch (const IFail&) {
            data.addErrorStack();
            continue;
        }
        data.addPlainObject(object);
        data.addProperties(object, names);
    }
    return data;
}

// For each object the steps run in order: validity, WRITE privilege, lock, one display value per
// pair, save, release. A failure at one object goes under that object and the loop moves on to the
// next.
ServiceData DataManagementImpl::setDisplayProperties(const std::vector<Tag>& objects,
                                                     const std::map<std::string, std::string>& attributes) {
    ServiceData data;
    for (const Tag& object : objects) {
        bool locked = false;
        try {
            // A null or invalid tag is stored as an invalid-tag error and recorded under the
            // object before anything else is asked of it.
            if (object.isNull() || Tag::isValid(object) != 0) {
                DataManagementUtil::storeInvalidTag(object);
                data.addErrorStack(object);
                continue;
            }
            ResultStatus status;
            bool granted = false;
            status = AM_check_privilege(object, "WRITE", &granted);
            // Only granted decides here. A refused object gets the stored refusal as a keyless
            // partial error and is never locked or saved.
            if (!granted) {
                // Its default text speaks of a container; this one names the object.
                ERROR_store(3, vl::platform::ERR_NOT_MODIFIABLE,
                            vl::platform::AM_refusal_text(object, "WRITE").c_str());
                data.addErrorStack();
                continue;
            }
            status = AOM_refresh(object, 1);
            // Set only after the lock is taken, so the catch below releases the object only when
            // it actually holds it.
            locked = true;
            for (const auto& [name, text] : attributes) {
                // An empty name or value gives one partial error under the object for that pair.
                // The remaining pairs are still set and the object is still saved.
                if (name.empty() || text.empty()) {
                    ERROR_store(3, vl::platform::ERR_EMPTY_DISPLAY_VALUE);
                    data.addErrorStack(object);
                    continue;
                }
                try {
                    ResultStatus set;
                    set = AOM_UIF_set_value(object, name.c_str(), text.c_str());
                } catch (const IFail&) {
                    data.addErrorStack(object);
                }
            }
            // The object is saved and reported as updated even when some pairs failed, because
            // those failures were caught one by one above.
            status = AOM_save(object);
            status = AOM_refresh(object, 0);
            locked = false;
            data.addUpdatedObject(object);
        } catch (const IFail&) {
            // A failed save or release leaves no lock behind.
            if (locked) AOM_refresh(object, 0);
            data.addErrorStack(object);
        }
    }
    return data;
}

int DataManagementImpl::setVLProperty(const Tag& object, const std::string& propertyName,
                                      const std::string& value) const {
    using Velmora::Soa::Core::DataManagementUtil;
    // "::" separates the values of a list property only: a one-value
    // property takes the whole text, as sent ("ISO::9001" is one code).
    PropertyDescriptor* descriptor = nullptr;
    const int asked = AOM_ask_property_desc(object, propertyName.c_str(), &descriptor);
    if (asked != 0) ERROR_store_forget_last_error(asked);  // the setter finds and reports it again
    // The whole text goes to the setter unsplit in three cases: the descriptor look-up failed, no
    // descriptor came back, or the property is not an array.
    if (asked != 0 || !descriptor || !descriptor->isArray())
        return DataManagementUtil::setProperties(object.value(), propertyName, {value});

    // The list ends at a trailing separator; an empty value with values after
    // it would drop them, so the text is refused.
    VelqStringTokenizer tokens{String(value), String("::")};
    std::vector<std::string> values;
    bool ended = false;
    // Example: tokens "A", "B", "" give values A and B, since a trailing empty token only ends the
    // list. Tokens "A", "", "B" are refused at "B".
    while (tokens.hasMoreTokens()) {
        String token = tokens.next();
        if (token.empty()) {
            ended = true;
        } else if (ended) {
            const std::string message =
                propertyName + ": \"" + value + "\" has an empty value between \"::\" separators";
            return ERROR_store(3, vl::platform::ERR_EMPTY_LIST_VALUE, message.c_str());
        } else {
            values.push_back(token.str());
        }
    }
    return DataManagementUtil::setProperties(object.value(), propertyName, values);
}

// The type is cleared first, so a null object returns 0 with a null type. A failed type query
// returns 26003 and also leaves the type null.
int DataManagementImpl::getObjectType(unsigned int object, unsigned int* type) const {
    *type = NULLTAG;
    if (object == NULLTAG) return 0;
    if (OSTRATYPE_ask_object_type(object, type) != 0) return 26003;
    return 0;
}

Tag DataManagementImpl::getDefaultFolder() {
    POMObject* loaded = nullptr;
    Tag user(loginUser::currentUserTag());
    User* current = nullptr;
    // The login user must load as a User, or the result is a null tag.
    if (user.object(&loaded) != status_t::OK || !(current = dynamic_cast<User*>(loaded))) return Tag();
    int value = 1;
    // A failed preference read gives a null tag. A value of 1 gives the user's newstuff folder, 2
    // gives the home folder, and any other value gives a null tag.
    if (PREF_ask_int_value("WsoInsertNoSelectionsPref", 0, &value) != 0) return Tag();
    if (value == 1) return Tag(current->newstuffFolder());
    if (value == 2) return Tag(current->homeFolder());
    return Tag();
}

}  // namespace Velmora::Soa::Core::_2006_03
