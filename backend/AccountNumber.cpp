/*
 * Handles the account-number step for a lead. `search` offers candidate numbers that end in the
 * customer's digits, priced by length, and stores them on the lead. `select` holds either one of
 * those stored offers or the lead's own phone number, and records the number, fee, type and a
 * reservation id. `release` drops any choice and restores the lead's own number. A special number
 * can only be selected after a search on the same lead, because `select` accepts only numbers
 * still in `lead.offers`, and both `search` and `release` empty that list.
 */
#include "AccountNumber.h"

#include <algorithm>
#include <cstdint>

#include "Values.h"

namespace backend {
namespace {

// Fee of a chosen account number by its length: the shorter, the dearer.
long long feeForLength(size_t length) {
    // Prices are indexed by length minus three: length 3 costs 100,000,000, length 7 costs
    // 5,000,000 and length 10 costs 500,000.
    static const long long fees[] = {100'000'000, 50'000'000, 20'000'000, 10'000'000, 5'000'000, 2'000'000,
                                     1'000'000,   500'000,    0};
    // Lengths below 3 take the first price; the array holds 9 entries, so any length of 11 or more
    // lands on the final zero.
    const size_t index = length < 3 ? 0 : std::min<size_t>(length - 3, std::size(fees) - 1);
    return fees[index];
}

}  // namespace

Reply AccountNumber::search(const Call& call, Lead& lead) const {
    BodyReader body(call.json);
    const std::string range = body.text("range");
    const std::string suffix = body.text("suffix");
    // Read only so that a missing or non-boolean isPhone makes the body bad; its value plays no
    // part in the search.
    body.flag("isPhone");
    if (!body.ok()) return badRequest(call);
    // Each accepted range maps to an inclusive span of lengths; an unknown range, a suffix with
    // non-digits or a suffix longer than the top of the span is refused.
    static const std::map<std::string, std::pair<size_t, size_t>> ranges = {
        {"3-6", {3, 6}}, {"7-9", {7, 9}}, {"10-12", {10, 12}}, {"13-15", {13, 15}}};
    const auto r = ranges.find(range);
    if (r == ranges.end() || !allDigits(suffix) || suffix.size() > r->second.second)
        return envelope(call, false, "ACC-400", "Số tài khoản mong muốn không hợp lệ");

    Json data = Json::object();
    // Earlier offers are dropped first, so select only ever accepts numbers from the latest
    // search.
    lead.offers.clear();
    // Seeded from the lead id, so repeating a search for the same lead yields the same numbers;
    // the seed runs on across every length and candidate rather than restarting.
    std::uint64_t seed = static_cast<std::uint64_t>(lead.id);
    for (size_t length = r->second.first; length <= r->second.second; ++length) {
        if (suffix.size() > length) continue;
        Json group = Json::array();
        // A suffix that fills the whole length leaves one possible number; otherwise three random
        // prefixes are drawn. Example: range 3-6 with a 4-digit suffix skips length 3, gives 1
        // number at length 4 and 3 each at lengths 5 and 6.
        const size_t count = suffix.size() == length ? 1 : 3;
        for (size_t k = 0; k < count; ++k) {
            std::string account;
            for (size_t i = suffix.size(); i < length; ++i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                const int digit = static_cast<int>((seed >> 33) % 10);
                // Only the first random digit is steered away from 0 (it becomes 8), so a drawn
                // prefix never starts with zero.
                account += static_cast<char>('0' + (account.empty() && digit == 0 ? 8 : digit));
            }
            account += suffix;
            // Reached only when no digits were drawn and the suffix itself begins with 0; such a
            // number is left out.
            if (account[0] == '0') continue;
            const long long fee = feeForLength(length);
            Json offer{{"account", account},
                       {"onlineFeeAmount", std::to_string(fee)},
                       {"offlineFeeAmount", std::to_string(fee + fee / 5)},
                       {"feeCurrency", "VND"},
                       {"vatAmount", static_cast<double>(fee) * 0.1},
                       {"vipCode", "VIP" + std::to_string(length)}};
            lead.offers.push_back(offer);
            group.push_back(std::move(offer));
        }
        // A length whose candidates were all skipped gets no vipN key, so an empty data object
        // means nothing matched.
        if (!group.empty()) data["vip" + std::to_string(length)] = std::move(group);
    }
    return envelope(call, true, "00", data.empty() ? "Không tìm thấy số tài khoản phù hợp" : "Thành công", std::move(data));
}

Reply AccountNumber::select(const Call& call, Lead& lead) const {
    BodyReader body(call.json);
    const std::string accountNumber = body.text("accountNumber");
    const bool isPhone = body.flag("isPhone");
    if (!body.ok()) return badRequest(call);
    std::string fee = "0";
    if (isPhone) {
        // A phone choice needs no prior search: the number must equal the lead's registered phone,
        // and its fee stays "0".
        if (accountNumber != lead.phone)
            return envelope(call, false, "ACC-400", "Số tài khoản phải trùng với số điện thoại đăng ký");
    } else {
        const auto offer = std::find_if(lead.offers.begin(), lead.offers.end(),
                                        [&](const Json& o) { return o["account"] == accountNumber; });
        if (offer == lead.offers.end())
            return envelope(call, false, "ACC-409", "Số tài khoản không còn khả dụng, vui lòng chọn số khác");
        fee = (*offer)["onlineFeeAmount"].get<std::string>();
    }
    lead.accountNumber = accountNumber;
    lead.accountIsPhone = isPhone;
    lead.accountFee = fee;
    // Example: lead 12345 with 9 stored offers gets 88000 + 345 + 9 = 88354; a phone choice still
    // counts any offers left from a search.
    lead.reservationId = 88'000 + lead.id % 1000 + static_cast<std::int64_t>(lead.offers.size());
    lead.type = isPhone ? "NORMAL" : "SPECIAL";
    touch(lead, "2");
    const std::string date = now();
    return envelope(call, true, "00", "Giữ số tài khoản thành công",
                    Json{{"id", lead.reservationId},
                         {"accountNumber", accountNumber},
                         {"status", "HOLD"},
                         {"createdDate", date},
                         {"updatedDate", date},
                         {"alCode", "AL" + std::to_string(lead.id)}});
}

Reply AccountNumber::release(const Call& call, Lead& lead) const {
    lead.accountNumber = ownAccountNumber(lead);
    lead.accountIsPhone = false;
    lead.accountFee = std::to_string(0);  // a literal here trips a false -Wrestrict in GCC 12
    lead.type = "NORMAL";
    // Clearing the offers means a later select of a special number fails with ACC-409 until a new
    // search is made.
    lead.offers.clear();
    touch(lead, "2");
    return envelope(call, true, "00", "Quý khách sẽ được cấp số tài khoản ngẫu nhiên");
}

}  // namespace backend
