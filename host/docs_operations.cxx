/*
 * Holds one table that describes each operation known here. Each entry records its service and
 * operation name, the type names of its request and reply, the root element the reply is written
 * under, and the functions that describe and parse both types, all taken from the generated schema
 * types. The op template fills an entry from a request and a reply type, and operations builds the
 * whole table once, on first use. findOperation looks an entry up by service and name, and
 * sharedType answers for two base types by name.
 */
#include "docs_operations.hxx"

#include "soa_framework/wire/base_types.hxx"
#include "soa_services/core/schemas/core/_2006_03/datamanagement/datamanagement_types.hxx"
#include "soa_services/core/schemas/core/_2006_03/filemanagement/filemanagement_types.hxx"
#include "soa_services/core/schemas/core/_2006_03/reservation/reservation_types.hxx"
#include "soa_services/core/schemas/core/_2006_03/session/session_types.hxx"
#include "soa_services/core/schemas/core/_2007_01/datamanagement/datamanagement_types.hxx"
#include "soa_services/core/schemas/core/_2007_01/session/session_types.hxx"
#include "soa_services/core/schemas/core/_2007_06/datamanagement/datamanagement_types.hxx"
#include "soa_services/core/schemas/core/_2007_06/lov/lov_types.hxx"
#include "soa_services/core/schemas/internal/_2006_03/types/types_types.hxx"
#include "soa_services/core/schemas/internal/core/_2007_05/session/session_types.hxx"

namespace vl::docs {

namespace {

namespace Base = Velmora::Schemas::Soa::_2006_03::Base;
namespace FM = Velmora::Schemas::Core::_2006_03::Filemanagement;
namespace Types = Velmora::Schemas::Internal::Core::_2006_03::Types;
namespace S0603 = Velmora::Schemas::Core::_2006_03::Session;
namespace S0705 = Velmora::Schemas::Internal::Core::_2007_05::Session;
namespace S0701 = Velmora::Schemas::Core::_2007_01::Session;
namespace DM0603 = Velmora::Schemas::Core::_2006_03::Datamanagement;
namespace DM0701 = Velmora::Schemas::Core::_2007_01::Datamanagement;
namespace DM0706 = Velmora::Schemas::Core::_2007_06::Datamanagement;
namespace Lov = Velmora::Schemas::Core::_2007_06::Lov;
namespace Res = Velmora::Schemas::Core::_2006_03::Reservation;

// Parses a node into a throwaway T. The value is dropped at once, so an entry's parser only shows
// whether a document parses as that type. Nothing is caught here, so whatever T::parse throws
// reaches the caller unchanged.
template <class T>
void parseAs(const Velmora::Soa::Common::Xml::XMLNode& node) {
    T value;
    value.parse(node);
}

// Fills an Operation by aggregate braces, so the order must follow Operation's members: service,
// name, request type name, reply root, reply type name, request and reply describers, then request
// and reply parsers. Neighbouring arguments share a type, so a reordered member could still
// compile and swap them silently. Every service and name passed in is a literal or one of the
// constants below, which last the whole program.
template <class Request, class Reply>
Operation op(std::string_view service, std::string_view name, std::string_view replyRoot) {
    return {service,           name, Request::typeName(), replyRoot, Reply::typeName(), &Request::describeFields,
            &Reply::describeFields, &parseAs<Request>, &parseAs<Reply>};
}

// Service names form the first half of each lookup key. An operation name alone is not unique:
// getPreferences sits under both Core-2006-03-Session and Core-2007-01-Session, with different
// reply types.
constexpr std::string_view kFM = "Core-2006-03-FileManagement";
constexpr std::string_view kTypes = "Internal-Core-2006-03-Types";
constexpr std::string_view kS0603 = "Core-2006-03-Session";
constexpr std::string_view kS0705 = "Internal-Core-2007-05-Session";
constexpr std::string_view kS0701 = "Core-2007-01-Session";
constexpr std::string_view kDM0603 = "Core-2006-03-DataManagement";
constexpr std::string_view kDM0701 = "Core-2007-01-DataManagement";
constexpr std::string_view kDM0706 = "Core-2007-06-DataManagement";
constexpr std::string_view kLov = "Core-2007-06-LOV";
constexpr std::string_view kRes = "Core-2006-03-Reservation";

}  // namespace

// Built on the first call as a function-local static, which C++ initializes once even when threads
// race, and only read afterwards. Entries are grouped by service. The order matters to
// findOperation, which returns the first entry matching both keys.
const std::vector<Operation>& operations() {
    // Replies that are plain service data use ServiceData as their root. A reply type can serve
    // several operations, as ExpandGRMRelationsResponse does for both expand operations, where
    // only the request type differs.
    static const std::vector<Operation> table = {
        op<FM::CommitDatasetFilesInput, Base::ServiceData>(kFM, "commitDatasetFiles", "ServiceData"),
        op<FM::GetFileReadTicketsInput, FM::FileTicketsResponse>(kFM, "getFileReadTickets", "FileTicketsResponse"),
        op<FM::GetDatasetWriteTicketsInput, FM::GetDatasetWriteTicketsResponse>(kFM, "getDatasetWriteTickets",
                                                                               "GetDatasetWriteTicketsResponse"),

        op<Types::InitTypeByUidsInput, Base::ModelSchema>(kTypes, "initTypeByUids", "ModelSchema"),
        op<Types::InitTypeByNamesInput, Base::ModelSchema>(kTypes, "initTypeByNames", "ModelSchema"),

        op<S0603::GetPreferencesInput, S0603::PreferencesResponse>(kS0603, "getPreferences", "PreferencesResponse"),
        op<S0603::GetAvailableServicesInput, S0603::GetAvailableServicesResponse>(kS0603, "getAvailableServices",
                                                                                  "GetAvailableServicesResponse"),
        op<S0603::LoginInput, S0603::LoginResponse>(kS0603, "login", "LoginResponse"),
        op<S0603::SetSessionGroupMemberInput, Base::ServiceData>(kS0603, "setSessionGroupMember", "ServiceData"),
        op<S0603::GetGroupMembershipInput, S0603::GetGroupMembershipResponse>(kS0603, "getGroupMembership",
                                                                              "GetGroupMembershipResponse"),
        op<S0603::SetPreferencesInput, S0603::PreferencesResponse>(kS0603, "setPreferences", "PreferencesResponse"),
        op<S0603::LogoutInput, Base::ServiceData>(kS0603, "logout", "ServiceData"),
        op<S0603::LoginSSOInput, S0603::LoginResponse>(kS0603, "loginSSO", "LoginResponse"),
        op<S0603::GetSessionGroupMemberInput, S0603::GetSessionGroupMemberResponse>(
            kS0603, "getSessionGroupMember", "GetSessionGroupMemberResponse"),

        op<S0705::RefreshPOMCachePerRequestInput, S0705::RefreshPOMCachePerRequestOutput>(
            kS0705, "refreshPOMCachePerRequest", "RefreshPOMCachePerRequestOutput"),

        op<S0701::GetPreferencesInput, S0701::MultiPreferencesResponse>(kS0701, "getPreferences",
                                                                        "MultiPreferencesResponse"),
        op<S0701::GetVLSessionInfoInput, S0701::GetVLSessionInfoResponse>(kS0701, "getVLSessionInfo",
                                                                          "GetVLSessionInfoResponse"),
        op<S0701::SetObjectPropertyPolicyInput, S0701::SetObjectPropertyPolicyOutput>(
            kS0701, "setObjectPropertyPolicy", "SetObjectPropertyPolicyOutput"),

        op<DM0603::DeleteObjectsInput, Base::ServiceData>(kDM0603, "deleteObjects", "ServiceData"),
        op<DM0603::GetPropertiesInput, Base::ServiceData>(kDM0603, "getProperties", "ServiceData"),
        op<DM0603::ReviseInput, DM0603::ReviseResponse>(kDM0603, "revise", "ReviseResponse"),
        op<DM0603::GenerateItemIdsAndInitialRevisionIdsInput, DM0603::GenerateItemIdsAndInitialRevisionIdsResponse>(
            kDM0603, "generateItemIdsAndInitialRevisionIds", "GenerateItemIdsAndInitialRevisionIdsResponse"),
        op<DM0603::ChangeOwnershipInput, Base::ServiceData>(kDM0603, "changeOwnership", "ServiceData"),
        op<DM0603::GenerateRevisionIdsInput, DM0603::GenerateRevisionIdsResponse>(kDM0603, "generateRevisionIds",
                                                                                  "GenerateRevisionIdsResponse"),
        op<DM0603::SetDisplayPropertiesInput, Base::ServiceData>(kDM0603, "setDisplayProperties", "ServiceData"),
        op<DM0603::CreateRelationsInput, DM0603::CreateRelationsResponse>(kDM0603, "createRelations",
                                                                          "CreateRelationsResponse"),
        op<DM0603::CreateFoldersInput, DM0603::CreateFoldersResponse>(kDM0603, "createFolders",
                                                                      "CreateFoldersResponse"),
        op<DM0603::CreateDatasetsInput, DM0603::CreateDatasetsResponse>(kDM0603, "createDatasets",
                                                                        "CreateDatasetsResponse"),
        op<DM0603::DeleteRelationsInput, Base::ServiceData>(kDM0603, "deleteRelations", "ServiceData"),
        op<DM0603::CreateItemsInput, DM0603::CreateItemsResponse>(kDM0603, "createItems", "CreateItemsResponse"),

        op<DM0701::GetDatasetCreationRelatedInfoInput, DM0701::GetDatasetCreationRelatedInfoResponse>(
            kDM0701, "getDatasetCreationRelatedInfo", "GetDatasetCreationRelatedInfoResponse"),
        op<DM0701::SetPropertiesInput, Base::ServiceData>(kDM0701, "setProperties", "ServiceData"),
        op<DM0701::MoveToNewFolderInput, DM0701::MoveToNewFolderResponse>(kDM0701, "moveToNewFolder",
                                                                          "MoveToNewFolderResponse"),
        op<DM0701::RefreshObjectsInput, Base::ServiceData>(kDM0701, "refreshObjects", "ServiceData"),
        op<DM0701::GetItemFromIdInput, DM0701::GetItemFromIdResponse>(kDM0701, "getItemFromId",
                                                                      "GetItemFromIdResponse"),
        op<DM0701::GetItemCreationRelatedInfoInput, DM0701::GetItemCreationRelatedInfoResponse>(
            kDM0701, "getItemCreationRelatedInfo", "GetItemCreationRelatedInfoResponse"),
        op<DM0701::GenerateUIDInput, DM0701::GenerateUIDResponse>(kDM0701, "generateUID", "GenerateUIDResponse"),
        op<DM0701::WhereUsedInput, DM0701::WhereUsedResponse>(kDM0701, "whereUsed", "WhereUsedResponse"),
        op<DM0701::WhereReferencedInput, DM0701::WhereReferencedResponse>(kDM0701, "whereReferenced",
                                                                          "WhereReferencedResponse"),
        op<DM0701::CreateOrUpdateFormsInput, DM0701::CreateOrUpdateFormsResponse>(kDM0701, "createOrUpdateForms",
                                                                                  "CreateOrUpdateFormsResponse"),
        op<DM0701::SaveAsNewItemInput, DM0701::SaveAsNewItemResponse>(kDM0701, "saveAsNewItem",
                                                                      "SaveAsNewItemResponse"),

        op<DM0706::ValidateItemIdsAndRevIdsInput, DM0706::ValidateItemIdsAndRevIdsResponse>(
            kDM0706, "validateItemIdsAndRevIds", "ValidateItemIdsAndRevIdsResponse"),
        op<DM0706::WhereReferencedByRelationNameInput, DM0706::WhereReferencedByRelationNameResponse>(
            kDM0706, "whereReferencedByRelationName", "WhereReferencedByRelationNameResponse"),
        op<DM0706::ExpandGRMRelationsForPrimaryInput, DM0706::ExpandGRMRelationsResponse>(
            kDM0706, "expandGRMRelationsForPrimary", "ExpandGRMRelationsResponse"),
        op<DM0706::GetDatasetTypeInfoInput, DM0706::DatasetTypeInfoResponse>(kDM0706, "getDatasetTypeInfo",
                                                                             "DatasetTypeInfoResponse"),
        op<DM0706::ExpandGRMRelationsForSecondaryInput, DM0706::ExpandGRMRelationsResponse>(
            kDM0706, "expandGRMRelationsForSecondary", "ExpandGRMRelationsResponse"),

        op<Lov::GetAttachedLOVsInput, Lov::AttachedLOVsResponse>(kLov, "getAttachedLOVs", "AttachedLOVsResponse"),

        op<Res::CheckoutInput, Base::ServiceData>(kRes, "checkout", "ServiceData"),
        op<Res::GetReservationHistoryInput, Res::GetReservationHistoryResponse>(kRes, "getReservationHistory",
                                                                                "GetReservationHistoryResponse"),
        op<Res::CheckinInput, Base::ServiceData>(kRes, "checkin", "ServiceData"),
        op<Res::CancelCheckoutInput, Base::ServiceData>(kRes, "cancelCheckout", "ServiceData"),
    };
    // A reference to the static, never a copy, so pointers into it, such as those findOperation
    // hands out, stay valid until the program ends.
    return table;
}

// A linear scan that compares both service and name, cost growing with the table. For example,
// Core-2007-01-Session with getPreferences finds the entry whose reply is
// MultiPreferencesResponse, Core-2006-03-Session with the same name finds the PreferencesResponse
// one, and an unknown service paired with a known name finds nothing.
const Operation* findOperation(std::string_view service, std::string_view name) {
    for (const Operation& o : operations())
        if (o.service == service && o.name == name) return &o;
    // Callers must check for nullptr; no entry has been matched.
    return nullptr;
}

// Only the ModelObject and ServiceData type names from the base schema resolve to a describer. Any
// other name, the empty one included, gives nullptr, so the result must be checked before it is
// called.
vl::wire::DescribeFields sharedType(std::string_view name) {
    // Matched against the names the types themselves report, so a change to typeName moves the
    // match with it and no literal here needs editing.
    if (name == Base::ModelObject::typeName()) return &Base::ModelObject::describeFields;
    if (name == Base::ServiceData::typeName()) return &Base::ServiceData::describeFields;
    return nullptr;
}

}  // namespace vl::docs
