// Places saved with the lead against the lists the pages read, through screens 4.1 and 4.2: a saved
// code that its list does not hold shows as no choice, is asked for by the page's own rule and is
// not sent; a code the list holds is shown and sent as before.
#include <QApplication>
#include <QScrollArea>
#include <algorithm>

#include "StepFourFixture.h"
#include "app/StepRouter.h"
#include "platform/Navigator.h"
#include "step_four/components/choose_address/EKycChooseAddress.h"
#include "step_four/components/choose_branch/EKycChooseBranch.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;

namespace {

// The label a box shows when no saved place matches its list.
const QString kNone = EKycChooseAddress::kUnchosen;
// Screen 4.1's toast, which the rows expect when a submit is refused.
const Toast kPersonalDetailsToast{EKycStepFourNotifier::kIncompleteToast, true};
// Screen 4.2's toast, which the rows expect when a submit is refused.
const Toast kServicesToast{EKycStepFourNotifier::kCheckInputToast, false};

struct Place {
    const char *province, *provinceCode, *district, *districtCode, *ward, *wardCode;
};
const Place kCuaDong{"Thành phố Hà Nội", "01", "Quận Hoàn Kiếm", "002", "Phường Cửa Đông", "00055"};
const Place kBenNghe{"Thành phố Hồ Chí Minh", "79", "Quận 1", "760", "Phường Bến Nghé", "26740"};
const Place kThachThang{"Thành phố Đà Nẵng", "48", "Quận Hải Châu", "492", "Phường Thạch Thang", "20197"};

// A lead's address members of one kind ("residential", "current").
json addressOf(const std::string& kind, const Place& p) {
    // Member names are built from the kind as a prefix, so "current" gives "currentProvince",
    // "currentProvinceCode", and so on.
    return {{kind + "Province", p.province}, {kind + "ProvinceCode", p.provinceCode},
            {kind + "District", p.district}, {kind + "DistrictCode", p.districtCode},
            {kind + "Ward", p.ward},         {kind + "WardCode", p.wardCode}};
}

// The place's ward members are never read; a branch is stored down to its district.
json branchOf(const char* code, const char* name, const char* address, const Place& p) {
    return {{"receiveCardBranchCode", code},         {"receiveCardBranchName", name},
            {"receiveCardBranchAddress", address},   {"receiveCardBranchProvince", p.province},
            {"receiveCardBranchProvinceCode", p.provinceCode}, {"receiveCardBranchDistrict", p.district},
            {"receiveCardBranchDistrictCode", p.districtCode}};
}

json merged(json a, const json& b) {
    // merge_patch follows JSON merge patch: b's members overwrite a's, and a null in b removes
    // that member.
    a.merge_patch(b);
    return a;
}

// The province answer without one place (province, district and ward codes down to it), or without
// any province for {""}.
json without(json answer, const std::vector<std::string>& codes) {
    // items points at the array being searched and moves one level deeper at each code.
    json* items = &answer["data"]["provinceInfos"];
    // {""} stands for an empty province list rather than a code.
    if (codes == std::vector<std::string>{""}) {
        *items = json::array();
        return answer;
    }
    // Each depth pairs the code key searched at that level with the key of its child array. The
    // ward level has no children.
    const char* const levels[][2] = {
        {"provinceCode", "districtsInfos"}, {"districtCode", "wardsInfos"}, {"wardCode", ""}};
    // Only the last code's entry is erased. For {"01", "002", "00055"} the walk goes into province
    // 01's districts, then into district 002's wards, and removes ward 00055, keeping its parents.
    for (size_t depth = 0; depth < codes.size(); ++depth) {
        auto at = std::find_if(items->begin(), items->end(),
                               [&](const json& item) { return item[levels[depth][0]] == codes[depth]; });
        // A missing code is recorded as a failure, and the walk stops while still returning the
        // answer.
        EXPECT_NE(at, items->end()) << codes[depth];
        if (at == items->end()) break;
        if (depth + 1 == codes.size()) items->erase(at);
        else items = &(*at)[levels[depth][1]];
    }
    return answer;
}

class SavedPlacesTest : public StepFourFixture {
protected:
    // Every test here starts signed in.
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
    }

    void openLoaded(StepScreen page) {
        navigator().push(createStepScreen(context(), {page, {}}));
        ASSERT_TRUE(waitUntil([&] {
            EKycStepFourNotifier& h = four();
            // Screen 4.1 counts as loaded once its lead is in. Screen 4.2 also waits for its card
            // offers.
            if (page == StepScreen::stepFourPointOne) return h.isFourPointOneLoaded() && !h.isFourPointOneLoading();
            return h.isFourPointTwoLoaded() && !h.isFourPointTwoLoading() && !h.isListCardsLoading();
        }));
        QApplication::processEvents();
    }

    void reveal(QWidget* widget) {
        // A null widget is tolerated, so reveal() can take the result of a find() that failed.
        if (auto* scroll = top()->findChild<QScrollArea*>(); scroll && widget) scroll->ensureWidgetVisible(widget, 0, 80);
        QApplication::processEvents();
    }

    // The texts of a chooser's three boxes and which of them show the error line under them.
    std::pair<QStringList, QList<bool>> shownBy(const QString& chooser) {
        // The address chooser has an error line under each of its three boxes. The branch chooser
        // has one, which is reported in the third place with the first two false.
        if (auto* address = find<EKycChooseAddress>(chooser))
            return {{address->provinceBox()->label(), address->districtBox()->label(), address->wardBox()->label()},
                    {address->isErrorShown(0), address->isErrorShown(1), address->isErrorShown(2)}};
        if (auto* branch = find<EKycChooseBranch>(chooser))
            return {{branch->provinceBox()->label(), branch->districtBox()->label(), branch->branchBox()->label()},
                    {false, false, branch->isErrorShown()}};
        // When neither kind of chooser has that name, a failure is recorded and an empty pair is
        // returned, which no row's labels match.
        ADD_FAILURE() << "no chooser " << chooser.toStdString();
        return {};
    }
};

TEST_F(SavedPlacesTest, ASavedPlaceItsListDoesNotHoldIsNoChoiceOnScreenAndInWhatIsSent) {
    // A 4.2 lead with every other answer given: card wanted, no virtual card, delivery at home to
    // the current address, and a branch stored down to its district.
    const json cardAtHome = merged({{"email", "an.nguyen@korvel.vn"},
                                    {"isRegisterCard", true},
                                    {"isRegisterCardVirtual", false},
                                    {"answerQuestion", "Trường Kim Đồng"},
                                    {"isReceiveAtHome", true},
                                    {"isUseCurAddress", true}},
                                   branchOf("KV0101", "Korvel Bank - Chi nhánh Ba Đình",
                                            "Số 25 Liễu Giai, Phường Liễu Giai, Quận Ba Đình, Thành phố Hà Nội",
                                            {"Thành phố Hà Nội", "01", "Quận Ba Đình", "001", "", ""}));
    // A row whose sent value is null expects the submit to be refused. The marks then say which
    // boxes show their error line.
    const struct {
        const char* what;
        StepScreen page;
        json lead;                     // merged into the lead the page reads
        std::vector<std::string> cut;  // the place taken out of both province lists
        const char* chooser;
        QStringList labels;
        QList<bool> marks;  // error lines under the three boxes once "Tiếp tục" sent nothing
        json sent;          // members of the body sent; null when nothing may be sent
    } rows[] = {
        {"ward missing from its district", StepScreen::stepFourPointOne, addressOf("residential", kCuaDong),
         {"01", "002", "00055"}, "permanentAddress", {kCuaDong.province, kCuaDong.district, kNone},
         {false, false, false}, nullptr},
        {"district missing from its province", StepScreen::stepFourPointOne,
         merged(addressOf("current", kBenNghe), {{"isUseCurAddress", false}}), {"79", "760"}, "currentAddress",
         {kBenNghe.province, kNone, kNone}, {false, false, false}, nullptr},
        {"province missing from the list", StepScreen::stepFourPointTwo,
         merged(cardAtHome, addressOf("residential", kThachThang)), {"48"}, "deliveryAddress", {kNone, kNone, kNone},
         {true, true, true}, nullptr},
        {"branch missing from the list", StepScreen::stepFourPointTwo,
         merged({{"email", "an.nguyen@korvel.vn"}, {"isRegisterCard", false}},
                branchOf("KV9999", "Korvel Bank - Chi nhánh đã đóng", "Số 1 Lê Lợi",
                         {"Thành phố Đà Nẵng", "48", "", "", "", ""})),
         {}, "EKycChooseBranch", {kThachThang.province, kNone, kNone}, {false, false, true}, nullptr},
        {"an empty list", StepScreen::stepFourPointOne, addressOf("residential", kCuaDong), {""}, "permanentAddress",
         {kNone, kNone, kNone}, {false, false, false}, nullptr},
        {"ward missing where no rule looks: the card collected at a branch", StepScreen::stepFourPointTwo,
         merged(merged(cardAtHome, addressOf("residential", kCuaDong)), {{"isReceiveAtHome", false}}),
         {"01", "002", "00055"}, "EKycChooseBranch",
         {"Thành phố Hà Nội", "Quận Ba Đình", "Korvel Bank - Chi nhánh Ba Đình"}, {},
         {{"receiveAtHomeProvinceCode", "01"},
          {"receiveAtHomeDistrictCode", "002"},
          {"receiveAtHomeDistrict", "Quận Hoàn Kiếm"},
          {"receiveAtHomeWardsCode", ""},
          {"receiveAtHomeWards", ""},
          {"receiveCardBranchProvinceCode", "01"},
          {"receiveCardBranchDistrictCode", "001"},
          {"receiveCardBranchCode", "KV0101"},
          {"receiveCardBranchName", "Korvel Bank - Chi nhánh Ba Đình"}}},
    };
    // Both province lists are built from the branch list's answer, with the row's place cut out.
    const json lists = answerOf(kProvincesPath + "?hasBranch=true");
    int shots = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const bool personalDetails = row.page == StepScreen::stepFourPointOne;
        const QString submitPath = personalDetails ? kSubmit41Path : kSubmit42Path;
        // One row's failure leaves the next rows to run.
        const auto walk = [&] {
            four().forgetLead();  // each row a lead of its own: no mark of the row before
            backend().reset();
            toasts.clear();
            scriptLead(personalDetails ? kLeadPath41 : kLeadPath42, row.lead);
            // Scripts the same cut answer twice, once for each province list the page asks for.
            script("GET", kProvincesPath, without(lists, row.cut), 200, 2);  // both lists
            ASSERT_NO_FATAL_FAILURE(openLoaded(row.page));
            EXPECT_EQ(shownBy(row.chooser).first, row.labels);

            tap(need("submit"));
            if (row.sent.is_null()) {
                // The wait ends on either a toast or a request, so a body that should not have
                // gone is caught at once.
                ASSERT_TRUE(waitUntil([&] { return !toasts.empty() || requestCount(submitPath) > 0; }));
                EXPECT_TRUE(bodiesSentTo(submitPath).empty());
                ASSERT_FALSE(toasts.empty());
                EXPECT_EQ(toasts.back(), personalDetails ? kPersonalDetailsToast : kServicesToast);
                EXPECT_EQ(shownBy(row.chooser).second, row.marks);
                reveal(find(row.chooser));
                // The screenshots are numbered in the order of the refused rows.
                shot(QStringLiteral("step_four_saved_place_missing_%1").arg(shots++));
            } else {
                // The one row that expects a send waits for exactly one request and then checks
                // only the members it lists.
                ASSERT_TRUE(waitUntil([&] { return requestCount(submitPath) == 1; }));
                const json sent = bodiesSentTo(submitPath).front();
                for (const auto& [member, value] : row.sent.items()) EXPECT_EQ(sent[member], value) << member;
            }
        };
        walk();
        // Between rows the test waits for the notifier to be idle, pops down to step one and waits
        // for any load still running to end.
        ASSERT_TRUE(waitUntil([&] { return !four().isLoading(); }));
        while (navigator().routes().size() > 1) navigator().pop();
        ASSERT_TRUE(waitForTop("EKycStepOne"));
        ASSERT_TRUE(waitUntil([&] { return !four().isFourPointOneLoading() && !four().isFourPointTwoLoading(); }));
    }
}

}  // namespace
