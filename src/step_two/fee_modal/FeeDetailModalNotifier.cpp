/*
 * Fills the fee table with four fixed rows, ordered by index, with the 3 to 6 character band last.
 * Each row leaves packageName and feeOrigional empty and keeps its sample numbers on separate
 * lines. Listeners are then notified.
 */
#include "step_two/fee_modal/FeeDetailModalNotifier.h"

namespace ekyc {

void FeeDetailModalNotifier::initLstFeeDetailModel() {
    lstFeeDetailModel_ = {
        {1, {}, QStringLiteral("7-9 ký tự"), QStringLiteral("12-300 triệu"), {},
         QStringLiteral("Miễn phí số ngày sinh\n12121996\n2828282\n666555666")},
        {2, {}, QStringLiteral("10- 12 ký tự"), QStringLiteral("0-180 triệu"), {},
         QStringLiteral("Miễn phí số điện thoại\n0909090909\n28282828282\n996666666688")},
        {3, {}, QStringLiteral("13-15 ký tự"), QStringLiteral("0-120 triệu"), {},
         QStringLiteral("3333888333888\n66668888666888\n999999123456789")},
        {4, {}, QStringLiteral("3- 6 ký tự"), QStringLiteral("50-300 tr"), {}, QStringLiteral("668, 7779, 88688")},
    };
    notifyListeners();
}

}  // namespace ekyc
