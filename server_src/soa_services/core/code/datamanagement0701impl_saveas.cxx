// Save as new item: each step of an element under a handler of its own, so a
// failure is reported against the object it concerns.
#include "soa_services/core/code/datamanagement0701impl.hxx"

#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "foundation/ifail.hxx"
#include "sm/scoped_smptr.hxx"
#include "soa_services/core/code/datamanagement_util.hxx"

namespace Velmora::Soa::Core::_2007_01 {

namespace {

// Locks, edits, saves and releases one new object; on failure releases it
// (result ignored) and reports under it.
template <class Edit>
void editObject(Velmora::Soa::Server::ServiceData& data, const Tag& object, Edit&& edit) {
    // Lock before edit and save before release. A failure is not rethrown, so the caller goes on
    // with the new object even when its edits were lost.
    try {
        ResultStatus status;
        status = AOM_refresh(object, 1);
        edit(status);
        status = AOM_save(object);
        status = AOM_refresh(object, 0);
    } catch (const IFail&) {
        AOM_refresh(object, 0);
        data.addErrorStack(object);
    }
}

}  // namespace

// Per input: check the source, copy it, name the new item and revision, deep-copy, then optionally
// insert the item into a folder. The folder module is opened at the first folder needed and closed
// once at the end.
DataManagement::SaveAsNewItemResponse DataManagementImpl::saveAsNewItem(const std::vector<SaveAsNewItemInfo>& infos) {
    SaveAsNewItemResponse response;
    Velmora::Soa::Server::ServiceData& data = response.serviceData;
    bool moduleOpen = false;
    for (const SaveAsNewItemInfo& info : infos) {
        const Tag& source = info.itemRevision.tag();
        // An invalid source is keyed by itself, and nothing is created for that input.
        if (source.isNull() || Tag::isValid(source) != 0) {
            DataManagementUtil::storeInvalidTag(source);
            data.addErrorStack(source);
            continue;
        }
        tag_t item = NULLTAG, revision = NULLTAG;
        try {
            ResultStatus status;
            status = ITEM_copy_item(source, info.itemId.c_str(), info.revId.c_str(), &item, &revision);
            // Edit failures are already reported by editObject, so the new item and revision are
            // still listed as created and mapped to the client id.
            editObject(data, item, [&](ResultStatus& s) {
                if (!info.name.empty()) s = ITEM_set_name(item, info.name.c_str());
                if (!info.description.empty()) s = ITEM_set_description(item, info.description.c_str());
            });
            editObject(data, revision, [&](ResultStatus& s) {
                if (!info.name.empty()) s = ITEM_set_rev_name(revision, info.name.c_str());
                if (!info.description.empty()) s = ITEM_set_rev_description(revision, info.description.c_str());
            });
            data.addCreatedObject(item);
            data.addCreatedObject(revision);
            response.inputToNewItem.insert({info.clientId, SaveAsNewItemOutput{item, revision}});
            // A failed deep copy is keyed by the new revision; the item and revision stay created.
            try {
                int count = 0;
                scoped_smptr<tag_t> copies;
                status = ITEM_perform_deepcopy(revision, "SaveAs", source, &count, &copies);
                // When the first copy is null, none of the copies are listed.
                if (count > 0 && copies[0] != NULLTAG)
                    for (int i = 0; i < count; ++i) data.addCreatedObject(copies[i]);
            } catch (const IFail&) {
                data.addErrorStack(Tag(revision));
            }
        } catch (const IFail&) {
            // Only a failed copy lands here. It is keyed by the source, and the folder step is
            // skipped.
            data.addErrorStack(source);
            continue;
        }

        const Tag& folder = info.folder.tag();
        if (folder.isNull()) continue;
        // If opening fails, moduleOpen stays false, so the next input with a folder tries again.
        if (!moduleOpen) {
            try {
                ResultStatus status;
                status = FL_init_module();
                moduleOpen = true;
            } catch (const IFail&) {
                data.addErrorStack();
                continue;
            }
        }
        if (Tag::isValid(folder) != 0) {
            // One error, naming the uid sent: the key is the new item, and
            // there is no folder to release.
            DataManagementUtil::storeInvalidTag(folder);
            data.addErrorStack(Tag(item));
            continue;
        }
        try {
            ResultStatus status;
            int count = 0;
            // Inserting at position count puts the item after the last entry; a folder of 3 gets
            // it at index 3.
            status = FL_ask_size(folder, &count);
            status = AOM_refresh(folder, 1);
            status = FL_insert(folder, item, count);
            status = AOM_save(folder);
            status = AOM_refresh(folder, 0);
            data.addUpdatedObject(folder);
        } catch (const IFail&) {
            // Releases the folder lock whatever step failed; the result is ignored.
            AOM_refresh(folder, 0);
            data.addErrorStack(Tag(item));
        }
    }
    // Closed once, and only when some input opened it.
    if (moduleOpen) {
        try {
            ResultStatus status;
            status = FL_exit_module();
        } catch (const IFail&) {
            data.addErrorStack();
        }
    }
    return response;
}

}  // namespace Velmora::Soa::Core::_2007_01
