// Data management 2006_03: new item and revision identifiers from the user
// exits.
#include "soa_services/core/code/datamanagement0603impl.hxx"

#include "aom/ostratype.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/ifail.hxx"
#include "sm/scoped_smptr.hxx"
#include "soa_server/utils.hxx"
#include "user_exits/user_exits.hxx"

namespace Velmora::Soa::Core::_2006_03 {

// For each input, asks the user exits for `count` pairs of a new item id and a first revision id.
// Results are keyed by the input's index in the output map, and a failing input gets only an error
// stack under that index, so the inputs after it still run.
DataManagement::GenerateItemIdsAndInitialRevisionIdsResponse DataManagementImpl::generateItemIdsAndInitialRevisionIds(
    const std::vector<GenerateItemIdsAndInitialRevisionIdsProperties>& input) {
    GenerateItemIdsAndInitialRevisionIdsResponse response;
    auto& output = response.outputItemIdsAndInitialRevisionIds;
    for (std::size_t k = 0; k < input.size(); ++k) {
        const auto& in = input[k];
        try {
            // The count is the client's: bounded before any identifier is handed out.
            if (in.count > kMaxIdentifierPairs) throw IFail(vl::platform::ERR_TOO_MANY_IDENTIFIERS);
            ResultStatus status;
            tag_t type = NULLTAG;
            status = OSTRATYPE_find_type(in.itemType.c_str(), "Item", &type);
            // A count of zero or less still yields one pair: count 0 gives 1 pair, count 3 gives
            // 3.
            const int pairs = in.count > 1 ? in.count : 1;
            std::vector<ItemIdsAndInitialRevisionIds> ids;
            ids.reserve(pairs);
            for (int i = 0; i < pairs; ++i) {
                ItemIdsAndInitialRevisionIds pair;
                scoped_smptr<char> itemId;
                status = USER_new_item_id(in.item, type, &pair.isItemModify, &itemId);
                scoped_smptr<char> revId;
                status = USER_new_revision_id(in.item, type, &pair.isRevModify, &revId);
                // An exit that returns no id leaves an empty string rather than a null.
                pair.newItemId = itemId.get() ? itemId.get() : "";
                pair.newRevId = revId.get() ? revId.get() : "";
                ids.push_back(std::move(pair));
            }
            // Only an input whose pairs were all made appears in the output; one that throws part
            // way leaves no entry.
            output.emplace(static_cast<int>(k), std::move(ids));
        } catch (const IFail&) {
            response.serviceData.addErrorStackWithIndex(static_cast<int>(k));
        }
    }
    return response;
}

namespace {

// Revision ids are numbered for an item, or for a new item's first revision
// (the null tag): for anything else the answer would be one that revise
// refuses. Throws, naming the uid.
void checkNamesItem(const Tag& item) {
    // The null tag stands for a new item's first revision and is accepted as is.
    if (item.isNull()) return;
    POMObject* loaded = nullptr;
    if (Tag::isValid(item) == 0 && item.object(&loaded) == status_t::OK && loaded->isA("Item")) return;
    throw IFail::about(vl::platform::ERR_NOT_AN_ITEM, Velmora::Soa::Internal::Server::Utils::tagToUid(item));
}

}  // namespace

// Hands out one revision id per input, keyed and reported by index in the same way as the item id
// pairs above.
DataManagement::GenerateRevisionIdsResponse DataManagementImpl::generateRevisionIds(
    const std::vector<GenerateRevisionIdsProperties>& input) {
    GenerateRevisionIdsResponse response;
    for (std::size_t k = 0; k < input.size(); ++k) {
        const auto& in = input[k];
        try {
            // This check runs before the type look-up and the user exit, so a tag that is not an
            // item is refused without an id being numbered for it.
            checkNamesItem(in.item);
            ResultStatus status;
            tag_t type = NULLTAG;
            status = OSTRATYPE_find_type(in.itemType.c_str(), "Item", &type);
            RevisionIds ids;
            scoped_smptr<char> revId;
            status = USER_new_revision_id(in.item, type, &ids.isModify, &revId);
            ids.newRevId = revId.get() ? revId.get() : "";
            response.outputRevisionIds.emplace(static_cast<int>(k), std::move(ids));
        } catch (const IFail&) {
            response.serviceData.addErrorStackWithIndex(static_cast<int>(k));
        }
    }
    return response;
}

}  // namespace Velmora::Soa::Core::_2006_03
