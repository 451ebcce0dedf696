// Reservations and their histories against a plain model: random sequences
// of check-outs, check-ins, cancels, renames and deletions of a few folders,
// with markpoints placed, rolled back to and forgotten in between. After
// every step each live folder's history and name are what the model says (a
// cancel puts back the name the check-out kept, a check-in keeps the new
// one), and every call answers as the model expects (a held folder refuses a
// second check-out and its deletion, a free one a check-in, a deleted one
// everything).
#include "platform_test_support.hxx"

#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "foundation/error_codes.hxx"
#include "pom/pom.hxx"
#include "reservation/reservation.hxx"
#include "sm/scoped_smptr.hxx"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vl::platform;

constexpr int kFolders = 3;

struct Folder {
    bool alive = true, held = false;
    std::string heldComment;
    std::vector<std::string> events;  // "activity|comment"
    std::string name, keptName;       // as it is, as the check-out kept it
};
using World = std::array<Folder, kFolders>;

std::string nameOf(tag_t folder) {
    scoped_smptr<char> name;
    EXPECT_EQ(AOM_ask_value_string(folder, "object_name", &name), 0);
    return name.get() ? name.get() : "";
}

std::vector<std::string> historyOf(tag_t folder) {
    int count = 0;
    scoped_smptr<char*> dates, users, activities, changes, comments;
    EXPECT_EQ(RES_ask_audit_history(folder, &count, &dates, &users, &activities, &changes, &comments), 0);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::string(activities[i]) + "|" + comments[i]);
    return out;
}

struct ReservationModel : vl::test::SiteTest {
    void TearDown() override { vl::test::useDefaultSite(); }
};

TEST_F(ReservationModel, HistoriesFollowTheModelThroughMarkpoints) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        vl::test::useDefaultSite();
        std::mt19937 rng(seed);
        std::array<tag_t, kFolders> tags{};
        World world;
        for (int f = 0; f < kFolders; ++f) {
            world[f].name = "Held " + std::to_string(f);
            ASSERT_EQ(FL_create(world[f].name.c_str(), "", &tags[f]), 0);
        }
        std::vector<std::pair<int, World>> marks;  // id, the world when placed
        for (int step = 0; step < 120; ++step) {
            const int f = static_cast<int>(rng() % kFolders);
            Folder& m = world[f];
            const std::string comment = 's' + std::to_string(seed) + "." + std::to_string(step);
            const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            switch (rng() % 9) {
            case 0:
            case 1: {
                const int rc = RES_checkout(tags[f], comment.c_str(), "", "", 2);
                if (!m.alive) {
                    EXPECT_NE(rc, 0) << what;
                } else if (m.held) {
                    EXPECT_EQ(rc, ERR_ALREADY_RESERVED) << what;
                } else {
                    ASSERT_EQ(rc, 0) << what;
                    m.held = true;
                    m.heldComment = comment;
                    m.keptName = m.name;
                    m.events.push_back("Check-Out|" + comment);
                }
                break;
            }
            case 2:
            case 3: {
                const bool cancel = rng() % 2;
                const int rc = cancel ? RES_cancel_checkout(tags[f], false) : RES_checkin(tags[f]);
                if (!m.alive) {
                    EXPECT_NE(rc, 0) << what;
                } else if (!m.held) {
                    EXPECT_EQ(rc, ERR_NOT_RESERVED) << what;
                } else {
                    ASSERT_EQ(rc, 0) << what;
                    m.held = false;
                    if (cancel) m.name = m.keptName;
                    m.events.push_back(std::string(cancel ? "Cancel Check-Out|" : "Check-In|") + m.heldComment);
                }
                break;
            }
            case 4:
                if (m.alive && rng() % 3 == 0) {
                    const int rc = AOM_delete(tags[f]);
                    if (m.held) {
                        EXPECT_EQ(rc, ERR_RESERVED_NOT_DELETED) << what;
                        break;
                    }
                    ASSERT_EQ(rc, 0) << what;
                    m = Folder{};
                    m.alive = false;
                }
                break;
            case 7:
                // The session's user holds whatever is held: the rename is hers to make.
                if (m.alive) {
                    ASSERT_EQ(AOM_set_value_string(tags[f], "object_name", comment.c_str()), 0) << what;
                    m.name = comment;
                }
                break;
            case 5: {
                int id = 0;
                ASSERT_EQ(POM_place_markpoint(&id), 0);
                marks.emplace_back(id, world);
                break;
            }
            case 6:
                if (!marks.empty()) {
                    const std::size_t k = rng() % marks.size();
                    bool changed = false;
                    ASSERT_EQ(POM_roll_to_markpoint(marks[k].first, &changed), 0) << what;
                    world = marks[k].second;
                    marks.resize(k + 1);
                }
                break;
            default:
                if (!marks.empty()) {
                    const std::size_t k = rng() % marks.size();
                    ASSERT_EQ(POM_forget_markpoint(marks[k].first), 0) << what;
                    marks.resize(k);
                }
                break;
            }
            for (int g = 0; g < kFolders; ++g) {
                if (!world[g].alive) continue;
                ASSERT_EQ(historyOf(tags[g]), world[g].events) << what << " folder " << g;
                ASSERT_EQ(nameOf(tags[g]), world[g].name) << what << " folder " << g;
            }
        }
    }
}

}  // namespace
