#include "Onboarding.h"

#include <QByteArray>
#include <QDateTime>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "Artwork.h"

namespace backend {
namespace {

const char* const kPrivatePrefix = "/user-api/lead-auth/private/api/";
const char* const kSessionExpired = "Phiên làm việc đã hết hạn, vui lòng thực hiện lại";
const char* const kBadRequest = "Dữ liệu gửi lên không hợp lệ";
const char* const kOtpSentTo = "Mã OTP đã được gửi đến số điện thoại ";
constexpr size_t kMaxUploadBytes = 20 * 1024 * 1024;

// The order in which a lead moves; it never moves back.
const std::array<const char*, 9> kSteps = {"", "1", "2", "3-0", "3-1", "3-2", "3-3", "4-1", "4-2"};

std::string stepName(const std::string& step) {
    if (step == "1") return "Xác thực OTP";
    if (step == "2") return "Chọn số tài khoản";
    if (step == "3-0" || step == "3-1") return "Chụp giấy tờ tùy thân";
    if (step == "3-2" || step == "3-3") return "Xác thực khuôn mặt";
    if (step == "4-1") return "Thông tin cá nhân";
    if (step == "4-2") return "Đăng ký dịch vụ";
    return "Đăng ký";
}

std::string randomHex(size_t bytes) {
    QByteArray raw(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    return raw.toHex().toStdString();
}

std::string requestId() {
    const std::string h = randomHex(16);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string randomDigits(size_t count) {
    std::string out;
    for (unsigned char b : randomHex(count)) out += static_cast<char>('0' + (b % 10));
    return out.substr(0, count);
}

std::string now(const char* format = nullptr) {
    const QDateTime t = QDateTime::currentDateTime();
    return (format ? t.toString(QString::fromLatin1(format)) : t.toString(Qt::ISODate)).toStdString();
}

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string maskPhone(const std::string& phone) {
    if (phone.size() < 7) return phone;
    return phone.substr(0, 3) + std::string(phone.size() - 6, '*') + phone.substr(phone.size() - 3);
}

std::string queryValue(const Call& call, const std::string& key) {
    const auto it = call.query.find(key);
    return it == call.query.end() ? std::string() : it->second;
}

bool sameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Typed access to a request body; any missing member or wrong type marks the body bad.
class BodyReader {
public:
    explicit BodyReader(const std::string& body) {
        json_ = Json::parse(body, nullptr, false);
        ok_ = json_.is_object();
    }
    bool ok() const { return ok_; }
    std::string text(const char* name) {
        const Json* v = member(name);
        if (!v || !v->is_string()) return fail();
        return v->get<std::string>();
    }
    bool flag(const char* name) {
        const Json* v = member(name);
        if (!v || !v->is_boolean()) {
            fail();
            return false;
        }
        return v->get<bool>();
    }
    std::optional<bool> optionalFlag(const char* name) {
        const Json* v = member(name);
        if (!v || !(v->is_boolean() || v->is_null())) {
            fail();
            return std::nullopt;
        }
        return v->is_null() ? std::nullopt : std::optional<bool>(v->get<bool>());
    }
    const Json& json() const { return json_; }

private:
    const Json* member(const char* name) const {
        if (!ok_) return nullptr;
        const auto it = json_.find(name);
        return it == json_.end() ? nullptr : &*it;
    }
    std::string fail() {
        ok_ = false;
        return {};
    }
    Json json_;
    bool ok_ = false;
};

Reply envelope(const Call& call, bool success, const std::string& code, const std::string& message,
               Json data = Json::object(), int httpStatus = 200) {
    Json body{{"status", success ? "SUCCESS" : "FAIL"}, {"code", code}, {"message", message},
              {"path", call.path},  {"requestId", requestId()},         {"data", std::move(data)}};
    return Reply{httpStatus, "application/json; charset=utf-8", body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Reply badRequest(const Call& call) { return envelope(call, false, "REQ-400", kBadRequest, Json::object(), 400); }

const Upload* filePart(const Call& call) {
    const Upload* found = nullptr;
    for (const Upload& u : call.uploads) {
        if (u.fieldName != "file") continue;
        if (found) return nullptr;  // exactly one part named "file"
        found = &u;
    }
    return found;
}

bool isJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isMp4(const std::string& bytes) { return bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0; }

std::string base64(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::string formatAmount(long long amount) {
    std::string digits = std::to_string(amount);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

// Fee of a chosen account number by its length: the shorter, the dearer.
long long feeForLength(size_t length) {
    static const long long fees[] = {100'000'000, 50'000'000, 20'000'000, 10'000'000, 5'000'000, 2'000'000,
                                     1'000'000,   500'000,    0};
    const size_t index = length < 3 ? 0 : std::min<size_t>(length - 3, std::size(fees) - 1);
    return fees[index];
}

bool validPlace(const Catalog& catalog, const std::string& p, const std::string& d, const std::string& w) {
    return catalog.place(p, d, w).has_value();
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::string normalizedPath(std::string path) {
    while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
    return path;
}

Onboarding::Onboarding(Settings settings, const Artwork& artwork) : settings_(std::move(settings)), artwork_(artwork) {
    // A lead left after the liveness check, so that resuming can be tried at once.
    Lead& lead = createLead("079090001234", "0912345678");
    lead.status = "IN_PROGRESS";
    lead.accountNumber = "0912345678";
    lead.reservationId = 88'001;
    lead.front = lead.back = lead.liveness = true;
    lead.lastStep = "3-3";
}

Reply Onboarding::handle(const Call& call) {
    const std::string path = normalizedPath(call.path);
    std::lock_guard lock(mutex_);
    if (call.method == "GET") {
        if (path == "/user-api/static/province/find-all") return provinces(call);
        if (path == "/user-api/lead-auth/public/api/card/images") {
            if (auto image = artwork_.cardImage(queryValue(call, "fileName"))) return Reply{200, "image/png", *image};
            return Reply{404, "text/plain; charset=utf-8", "Không tìm thấy hình ảnh"};
        }
        if (path == "/contract") return contractPage(call);
        if (path == "/tutorial") return Reply{200, "text/html; charset=utf-8", Artwork::tutorialPage()};
        if (path == "/media/partner-logo.png") return Reply{200, "image/png", artwork_.partnerLogo()};
    } else if (call.method == "POST") {
        if (path == "/user-api/lead-auth/public/api/register") return registerLead(call, false);
        if (path == "/user-api/lead-auth/public/api/update-phone") return registerLead(call, true);
        if (path == "/user-api/lead-auth/public/api/confirmOTP") return confirmRegistration(call);
    }

    if (path.rfind(kPrivatePrefix, 0) == 0) {
        using Handler = Reply (Onboarding::*)(const Call&, Lead&);
        struct Route {
            const char* method;
            const char* name;
            Handler handler;
        };
        static const Route routes[] = {
            {"POST", "search/special-account", &Onboarding::searchSpecialAccount},
            {"POST", "select/special-account", &Onboarding::selectSpecialAccount},
            {"POST", "un-selected/special-account", &Onboarding::releaseSpecialAccount},
            {"POST", "pid/front", &Onboarding::uploadFront},
            {"POST", "pid/back", &Onboarding::uploadBack},
            {"POST", "pid/liveness", &Onboarding::uploadLiveness},
            {"GET", "get-lead", &Onboarding::leadForPersonalDetails},
            {"GET", "leadInfo", &Onboarding::leadForServices},
            {"GET", "cardInfo", nullptr},
            {"GET", "daoInfo", nullptr},
            {"POST", "additional/information", &Onboarding::submitPersonalDetails},
            {"POST", "stepFourSubmit", &Onboarding::submitServices},
            {"POST", "registerOTP", &Onboarding::requestFinalOtp},
            {"POST", "confirmOTP", &Onboarding::confirmFinal},
        };
        const std::string name = path.substr(std::char_traits<char>::length(kPrivatePrefix));
        for (const Route& route : routes) {
            if (call.method != route.method || name != route.name) continue;
            Lead* lead = leadByToken(call.authorization);
            if (!lead) return envelope(call, false, "AUTH-401", kSessionExpired, Json::object(), 401);
            if (name == "cardInfo") return cardOffers(call);
            if (name == "daoInfo") return referrer(call);
            return (this->*route.handler)(call, *lead);
        }
    }
    return envelope(call, false, "REQ-404", "Không tìm thấy dịch vụ yêu cầu", Json::object(), 404);
}

Onboarding::Lead* Onboarding::leadByToken(const std::string& authorization) {
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0) return nullptr;
    const std::string token = authorization.substr(prefix.size());
    if (token.empty()) return nullptr;
    for (auto& [pid, lead] : leads_)
        if (!lead.token.empty() && sameSecret(lead.token, token)) return &lead;
    return nullptr;
}

Onboarding::Lead& Onboarding::createLead(const std::string& pid, const std::string& phone) {
    Lead lead;
    lead.id = nextId_++;
    lead.pid = pid;
    lead.phone = phone;
    lead.identity = catalog_.identity(pid);
    if (const auto known = catalog_.knownCustomer(pid)) {
        lead.phoneT24 = known->phoneT24;
        lead.existingCustomer = !known->phoneT24.empty();
        lead.hasMobileApp = known->hasMobileApp;
        if (!known->phone.empty()) lead.phone = known->phone;
    }
    lead.createdDate = lead.updatedDate = now();
    return leads_[pid] = std::move(lead);
}

Onboarding::OtpSession Onboarding::newSession() const {
    return OtpSession{randomHex(16), std::chrono::steady_clock::now() + settings_.otpLifetime, 0, {}};
}

void Onboarding::touch(Lead& lead, const std::string& lastStep) {
    const auto position = [](const std::string& step) {
        return std::find(kSteps.begin(), kSteps.end(), step) - kSteps.begin();
    };
    if (position(lastStep) > position(lead.lastStep)) lead.lastStep = lastStep;
    lead.updatedDate = now();
}

std::string Onboarding::ownAccountNumber(const Lead& lead) const {
    return "1090" + std::to_string(lead.id);
}

Json Onboarding::registrationData(const Lead& lead, const std::string& phoneInput, const std::string& session) const {
    return Json{{"jwt", ""},
                {"sessionToConfirmed", session},
                {"phoneInput", phoneInput},
                {"phoneDB", maskPhone(lead.phone)},
                {"phoneT24", lead.existingCustomer ? maskPhone(lead.phoneT24) : phoneInput},
                {"lastStep", lead.lastStep},
                {"type", lead.type},
                {"showData", false}};
}

Reply Onboarding::registerLead(const Call& call, bool changePhone) {
    BodyReader body(call.body);
    const std::string phone = body.text("phone");
    const std::string pid = body.text("pid");
    body.text("channel");
    body.text("partnerCode");
    if (!body.ok()) return badRequest(call);
    if (phone.size() != 10 || phone[0] != '0' || !allDigits(phone))
        return envelope(call, false, "LEAD-400", "Số điện thoại không hợp lệ");
    if ((pid.size() != 9 && pid.size() != 12) || !allDigits(pid))
        return envelope(call, false, "LEAD-400", "Số CMND/CCCD không hợp lệ");

    auto it = leads_.find(pid);
    if (changePhone) {
        if (it == leads_.end())
            return envelope(call, false, "LEAD-404", "Không tìm thấy thông tin đăng ký của Quý khách");
        it->second.phone = phone;
    } else if (it == leads_.end()) {
        it = leads_.find(createLead(pid, phone).pid);
    } else if (it->second.phone != phone && !it->second.existingCustomer) {
        Lead& lead = it->second;
        Json data = registrationData(lead, phone, "");
        return envelope(call, true, "LEAD-02", "Số CMND/CCCD đã được đăng ký với số điện thoại khác", std::move(data));
    }
    Lead& lead = it->second;
    if (lead.existingCustomer) lead.phone = phone;
    OtpSession session = newSession();
    session.phone = phone;
    const std::string id = session.id;
    lead.registrationOtp = std::move(session);
    const bool t24 = lead.existingCustomer;
    return envelope(call, true, t24 ? "LEAD-09" : "LEAD-01",
                    kOtpSentTo + (t24 ? maskPhone(lead.phoneT24) : phone), registrationData(lead, phone, id));
}

bool Onboarding::checkOtp(const Call& call, std::optional<OtpSession>& session, const std::string& sessionId,
                          const std::string& otp, Reply& failure) {
    if (!session || !sameSecret(session->id, sessionId)) {
        failure = envelope(call, false, "OTP-03", "Phiên xác thực không hợp lệ, vui lòng gửi lại mã OTP");
        return false;
    }
    if (std::chrono::steady_clock::now() > session->expires) {
        session.reset();
        failure = envelope(call, false, "OTP-02", "Mã OTP đã hết hiệu lực, vui lòng gửi lại mã OTP");
        return false;
    }
    if (!sameSecret(otp, settings_.otp)) {
        if (++session->attempts >= settings_.otpAttempts) session.reset();
        failure = envelope(call, false, "OTP-01", "Mã OTP không chính xác, vui lòng thử lại");
        return false;
    }
    session.reset();
    return true;
}

Reply Onboarding::confirmRegistration(const Call& call) {
    BodyReader body(call.body);
    const std::string phone = body.text("phone");
    const std::string pid = body.text("pid");
    body.text("channel");
    const std::string sessionId = body.text("sessionToConfirmed");
    const std::string otp = body.text("otp");
    body.text("partnerCode");
    if (!body.ok()) return badRequest(call);
    const auto it = leads_.find(pid);
    std::optional<OtpSession> none;
    std::optional<OtpSession>& session = it == leads_.end() ? none : it->second.registrationOtp;
    if (session && session->phone != phone) {
        return envelope(call, false, "OTP-03", "Phiên xác thực không hợp lệ, vui lòng gửi lại mã OTP");
    }
    Reply failure;
    if (!checkOtp(call, session, sessionId, otp, failure)) return failure;

    Lead& lead = it->second;
    if (lead.hasMobileApp) return envelope(call, true, "LEAD-04", "Quý khách đã sở hữu tài khoản Korvel Zuv");
    if (lead.status == "COMPLETED")
        return envelope(call, true, "LEAD-05",
                        "Quý khách đã mở tài khoản thành công tại Korvel Bank. Vui lòng đăng nhập ứng dụng "
                        "Korvel Zuv để tiếp tục sử dụng dịch vụ.");
    lead.token = randomHex(32);
    if (lead.status == "NEW") lead.status = "IN_PROGRESS";
    touch(lead, "1");
    return envelope(call, true, "00", "Xác thực OTP thành công",
                    Json{{"id", lead.id},
                         {"jwt", lead.token},
                         {"sessionToConfirmed", ""},
                         {"phoneInput", phone},
                         {"phoneDB", maskPhone(lead.phone)},
                         {"phoneT24", lead.existingCustomer ? maskPhone(lead.phoneT24) : lead.phone},
                         {"lastStep", lead.lastStep},
                         {"type", lead.type},
                         {"showData", false}});
}

Reply Onboarding::searchSpecialAccount(const Call& call, Lead& lead) {
    BodyReader body(call.body);
    const std::string range = body.text("range");
    const std::string suffix = body.text("suffix");
    body.flag("isPhone");
    if (!body.ok()) return badRequest(call);
    static const std::map<std::string, std::pair<size_t, size_t>> ranges = {
        {"3-6", {3, 6}}, {"7-9", {7, 9}}, {"10-12", {10, 12}}, {"13-15", {13, 15}}};
    const auto r = ranges.find(range);
    if (r == ranges.end() || !allDigits(suffix) || suffix.size() > r->second.second)
        return envelope(call, false, "ACC-400", "Số tài khoản mong muốn không hợp lệ");

    Json data = Json::object();
    lead.offers.clear();
    std::uint64_t seed = static_cast<std::uint64_t>(lead.id);
    for (size_t length = r->second.first; length <= r->second.second; ++length) {
        if (suffix.size() > length) continue;
        Json group = Json::array();
        const size_t count = suffix.size() == length ? 1 : 3;
        for (size_t k = 0; k < count; ++k) {
            std::string account;
            for (size_t i = suffix.size(); i < length; ++i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                const int digit = static_cast<int>((seed >> 33) % 10);
                account += static_cast<char>('0' + (account.empty() && digit == 0 ? 8 : digit));
            }
            account += suffix;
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
        if (!group.empty()) data["vip" + std::to_string(length)] = std::move(group);
    }
    return envelope(call, true, "00", data.empty() ? "Không tìm thấy số tài khoản phù hợp" : "Thành công", std::move(data));
}

Reply Onboarding::selectSpecialAccount(const Call& call, Lead& lead) {
    BodyReader body(call.body);
    const std::string accountNumber = body.text("accountNumber");
    const bool isPhone = body.flag("isPhone");
    if (!body.ok()) return badRequest(call);
    std::string fee = "0";
    if (isPhone) {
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
    lead.accountFee = fee;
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

Reply Onboarding::releaseSpecialAccount(const Call& call, Lead& lead) {
    lead.accountNumber = ownAccountNumber(lead);
    lead.accountFee = "0";
    lead.type = "NORMAL";
    lead.offers.clear();
    touch(lead, "2");
    return envelope(call, true, "00", "Quý khách sẽ được cấp số tài khoản ngẫu nhiên");
}

Reply Onboarding::uploadFront(const Call& call, Lead& lead) {
    const Upload* file = filePart(call);
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp ảnh tải lên", Json::object(), 400);
    if (file->content.size() > kMaxUploadBytes || !isJpeg(file->content))
        return envelope(call, false, "KYC-01", "Ảnh mặt trước giấy tờ không hợp lệ, vui lòng chụp lại");
    lead.front = true;
    touch(lead, "3-0");
    const Identity& id = lead.identity;
    const bool oldCard = id.pid.size() == 9;
    const Place& home = id.residence;
    return envelope(
        call, true, "00", "Nhận dạng thành công",
        Json{{"pid", id.pid},
             {"name", QString::fromStdString(id.fullName).toUpper().toStdString()},
             {"dob", id.dob},
             {"address", id.street + ", " + home.wardName + ", " + home.districtName + ", " + home.provinceName},
             {"code", 0},
             {"croppedImage", base64(file->content)},
             {"doe", id.expiryDate},
             {"home", id.home},
             {"message", "Nhận dạng mặt trước thành công"},
             {"nationality", "Việt Nam"},
             {"phone", lead.phone},
             {"requestId", requestId()},
             {"residentialDistrict", home.districtName},
             {"residentialDistrictCode", home.districtCode},
             {"residentialProvince", home.provinceName},
             {"residentialProvinceCode", home.provinceCode},
             {"residentialStreet", id.street},
             {"residentialWard", home.wardName},
             {"residentialWardCode", home.wardCode},
             {"sessionId", randomHex(8)},
             {"sex", id.gender == "1" ? "Nữ" : "Nam"},
             {"type", oldCard ? "old_front" : "chip_front"},
             {"typeNew", oldCard ? "CMND_9" : "CCCD_CHIP"}});
}

Reply Onboarding::uploadBack(const Call& call, Lead& lead) {
    const Upload* file = filePart(call);
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp ảnh tải lên", Json::object(), 400);
    if (!lead.front) return envelope(call, false, "KYC-02", "Vui lòng chụp mặt trước giấy tờ trước");
    if (file->content.size() > kMaxUploadBytes || !isJpeg(file->content))
        return envelope(call, false, "KYC-01", "Ảnh mặt sau giấy tờ không hợp lệ, vui lòng chụp lại");
    lead.back = true;
    touch(lead, "3-1");
    const bool oldCard = lead.pid.size() == 9;
    return envelope(call, true, "00", "Nhận dạng thành công",
                    Json{{"issueDate", lead.identity.issueDate},
                         {"issueLoc", lead.identity.issuePlace},
                         {"type", oldCard ? "old_back" : "chip_back"}});
}

Reply Onboarding::uploadLiveness(const Call& call, Lead& lead) {
    const Upload* file = filePart(call);
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp video tải lên", Json::object(), 400);
    if (!lead.back) return envelope(call, false, "KYC-02", "Vui lòng chụp giấy tờ tùy thân trước");
    if (file->content.size() > kMaxUploadBytes || !isMp4(file->content)) {
        touch(lead, "3-2");
        return envelope(call, false, "KYC-03", "Không nhận diện được khuôn mặt, vui lòng thử lại");
    }
    lead.liveness = true;
    touch(lead, "3-3");
    return envelope(call, true, "00", "Xác thực khuôn mặt thành công",
                    Json{{"issueDate", lead.identity.issueDate}, {"issueLoc", lead.identity.issuePlace}});
}

Reply Onboarding::leadForPersonalDetails(const Call& call, Lead& lead) {
    return envelope(call, true, "00", "Thành công", personalDetails(lead));
}

Json Onboarding::personalDetails(const Lead& lead) const {
    const Identity& id = lead.identity;
    const Json personal = lead.personal.value_or(Json::object());
    auto value = [&](const char* name, const std::string& fallback) {
        return personal.contains(name) ? personal[name].get<std::string>() : fallback;
    };
    const Place& home = id.residence;
    Json data{{"id", lead.id},
              {"lastStepName", stepName(lead.lastStep)},
              {"type", lead.type},
              {"channel", "MOBILE_YQM"},
              {"isEtb", lead.existingCustomer ? "true" : "false"},
              {"daoSale", ""},
              {"t24FullName", lead.existingCustomer ? cardName(id.fullName) : ""},
              {"status", lead.status},
              {"phone", lead.phone},
              {"pid", lead.pid},
              {"email", ""},
              {"dob", id.dob},
              {"gender", value("gender", id.gender)},
              {"fullName", id.fullName},
              {"residentialAddress", value("residentialAddress", id.street)},
              {"residentialWard", value("residentialWard", home.wardName)},
              {"residentialWardCode", value("residentialWardCode", home.wardCode)},
              {"residentialDistrict", value("residentialDistrict", home.districtName)},
              {"residentialDistrictCode", value("residentialDistrictCode", home.districtCode)},
              {"residentialProvince", value("residentialProvince", home.provinceName)},
              {"residentialProvinceCode", value("residentialProvinceCode", home.provinceCode)},
              {"currentAddress", value("currentAddress", id.street)},
              {"currentWard", value("currentWard", home.wardName)},
              {"currentWardCode", value("currentWardCode", home.wardCode)},
              {"currentDistrict", value("currentDistrict", home.districtName)},
              {"currentDistrictCode", value("currentDistrictCode", home.districtCode)},
              {"currentProvince", value("currentProvince", home.provinceName)},
              {"currentProvinceCode", value("currentProvinceCode", home.provinceCode)},
              {"isUSCitizen", personal.value("isUSCitizen", false)},
              {"isUseCurAddress", personal.value("isUseCurAddress", true)},
              {"uses", value("uses", "")},
              {"createdDate", lead.createdDate},
              {"updatedDate", lead.updatedDate},
              {"pidIssueDate", lead.back ? id.issueDate : ""},
              {"pidIssueLoc", lead.back ? id.issuePlace : ""}};
    return data;
}

Reply Onboarding::leadForServices(const Call& call, Lead& lead) {
    const Json base = personalDetails(lead);
    const Json services = lead.services.value_or(Json::object());
    auto text = [&](const char* name) { return services.contains(name) ? services[name] : Json(""); };
    Json data{{"id", std::to_string(lead.id)},
              {"lastStepName", stepName(lead.lastStep)},
              {"lastStepCode", lead.lastStep},
              {"type", lead.type},
              {"isEtb", base["isEtb"]},
              {"status", lead.status},
              {"kycStatus", lead.liveness ? "PASSED" : "PENDING"},
              {"kycStatusCreateDate", lead.updatedDate},
              {"kss1Status", "PASS"},
              {"kss2Status", "PASS"},
              {"phone", lead.phone},
              {"pid", lead.pid},
              {"email", ""},
              {"dob", base["dob"]},
              {"gender", base["gender"]},
              {"fullName", base["fullName"]}};
    for (const char* member : {"residentialAddress", "residentialWard", "residentialWardCode", "residentialDistrict",
                               "residentialDistrictCode", "residentialProvince", "residentialProvinceCode",
                               "currentAddress", "currentWard", "currentWardCode", "currentDistrict",
                               "currentDistrictCode", "currentProvince", "currentProvinceCode", "createdDate",
                               "updatedDate"})
        data[member] = base[member];
    data["accountNumber"] = lead.accountNumber;
    data["caStatus"] = lead.accountFee == "0" ? "ACTIVE" : "HOLD";
    data["alCode"] = "AL" + std::to_string(lead.id);
    for (const char* member : {"receiveAtHomeProvince", "receiveAtHomeProvinceCode", "receiveAtHomeDistrict",
                               "receiveAtHomeDistrictCode", "receiveAtHomeWards", "receiveAtHomeWardsCode",
                               "receiveAtHomeDetail", "receiveCardBranchCode"})
        data[member] = text(member);
    data["isRegisterCard"] = services.value("isRegisterCard", Json());
    if (services.contains("isReceiveAtHome") && !services["isReceiveAtHome"].is_null())
        data["isReceiveAtHome"] = services["isReceiveAtHome"];
    data["cardRegister"] = text("cardRegister");
    const std::string userName = services.value("userNameRegisterZuv", "");
    data["userNameRegisterZuv"] = userName;
    data["emailRegisterZuv"] = text("emailRegisterZuv");
    data["daoCode"] = text("daoCode");
    data["introducer"] = services.value("daoCode", "") == "19655" ? "1001" : "";
    if (services.contains("secretQuestion")) data["secretQuestion"] = services["secretQuestion"];
    data["answerQuestion"] = text("answerQuestion");
    data["isYqmEmailExist"] = "false";
    data["isYqmUserNamelExist"] = !userName.empty();
    data["isCanRegisterCardVirtual"] = true;
    data["nameInCard"] = cardName(lead.identity.fullName);
    data["isRegisterCardVirtual"] = services.value("isRegisterCardVirtual", Json());
    data["onlineFeeAmount"] = lead.accountFee;
    data["feeCurrency"] = "VND";
    data["uses"] = base["uses"];
    for (const char* member : {"receiveCardBranchProvince", "receiveCardBranchProvinceCode", "receiveCardBranchDistrict",
                               "receiveCardBranchDistrictCode", "receiveCardBranchName", "receiveCardBranchAddress"})
        data[member] = text(member);
    data["companyCif"] = "";
    data["isUseCurAddress"] = base["isUseCurAddress"];
    data["pidIssueDate"] = base["pidIssueDate"];
    data["pidIssueLoc"] = base["pidIssueLoc"];
    return envelope(call, true, "00", "Thành công", std::move(data));
}

Reply Onboarding::cardOffers(const Call& call) {
    return envelope(call, true, "00", "Thành công", Json{{"cards", catalog_.cards()}});
}

Reply Onboarding::referrer(const Call& call) {
    if (auto person = catalog_.referrer(queryValue(call, "daoNumber")))
        return envelope(call, true, "00", "Thành công", std::move(*person));
    return envelope(call, true, "DAO-404", "Không tìm thấy người giới thiệu");
}

Reply Onboarding::provinces(const Call& call) {
    const bool withBranches = queryValue(call, "hasBranch") == "true";
    return envelope(call, true, "00", "Thành công", Json{{"provinceInfos", catalog_.provinces(withBranches)}});
}

Reply Onboarding::submitPersonalDetails(const Call& call, Lead& lead) {
    BodyReader body(call.body);
    static const char* const texts[] = {"gender", "residentialProvince", "residentialProvinceCode", "residentialDistrict",
                                        "residentialDistrictCode", "residentialWard", "residentialWardCode",
                                        "residentialAddress", "currentProvince", "currentDistrict", "currentWard",
                                        "currentProvinceCode", "currentDistrictCode", "currentWardCode",
                                        "currentAddress", "uses"};
    for (const char* name : texts) body.text(name);
    body.flag("isUSCitizen");
    const bool useResidential = body.flag("isUseCurAddress");
    if (!body.ok()) return badRequest(call);
    const Json& j = body.json();
    auto get = [&](const char* name) { return j[name].get<std::string>(); };
    if (get("gender") != "0" && get("gender") != "1")
        return envelope(call, false, "INFO-400", "Vui lòng chọn giới tính");
    if (!validPlace(catalog_, get("residentialProvinceCode"), get("residentialDistrictCode"), get("residentialWardCode")) ||
        trimmed(get("residentialAddress")).empty())
        return envelope(call, false, "INFO-400", "Địa chỉ thường trú không hợp lệ");
    if (!useResidential &&
        (!validPlace(catalog_, get("currentProvinceCode"), get("currentDistrictCode"), get("currentWardCode")) ||
         trimmed(get("currentAddress")).empty()))
        return envelope(call, false, "INFO-400", "Địa chỉ hiện tại không hợp lệ");
    static const char* const purposes[] = {"OTHER", "SALARY", "NATIONAL_PAYMENT", "INTERNATIONAL_PAYMENT", "CASH_FLOW"};
    if (std::none_of(std::begin(purposes), std::end(purposes), [&](const char* p) { return get("uses") == p; }))
        return envelope(call, false, "INFO-400", "Vui lòng chọn mục đích sử dụng tài khoản");
    Json personal = j;
    if (useResidential) {
        for (const char* part : {"Province", "ProvinceCode", "District", "DistrictCode", "Ward", "WardCode", "Address"})
            personal[std::string("current") + part] = j[std::string("residential") + part];
    }
    lead.personal = std::move(personal);
    touch(lead, "4-1");
    return envelope(call, true, "00", "Cập nhật thông tin thành công");
}

Reply Onboarding::submitServices(const Call& call, Lead& lead) {
    BodyReader body(call.body);
    static const char* const texts[] = {
        "answerQuestion",           "cardRegister",              "daoCode",
        "email",                    "emailRegisterZuv",          "receiveAtHomeDetail",
        "receiveAtHomeDistrict",    "receiveAtHomeDistrictCode", "receiveAtHomeProvince",
        "receiveAtHomeProvinceCode", "receiveAtHomeWards",       "receiveAtHomeWardsCode",
        "receiveCardBranchCode",    "secretQuestion",            "userNameRegisterZuv",
        "receiveCardBranchAddress", "receiveCardBranchProvince", "receiveCardBranchProvinceCode",
        "receiveCardBranchDistrict", "receiveCardBranchDistrictCode", "receiveCardBranchName"};
    for (const char* name : texts) body.text(name);
    const std::optional<bool> atHome = body.optionalFlag("isReceiveAtHome");
    const std::optional<bool> card = body.optionalFlag("isRegisterCard");
    const std::optional<bool> virtualCard = body.optionalFlag("isRegisterCardVirtual");
    if (!body.ok()) return badRequest(call);
    const Json& j = body.json();
    auto get = [&](const char* name) { return j[name].get<std::string>(); };

    const std::string userName = get("userNameRegisterZuv");
    const bool userNameShape = userName.size() >= 6 && userName.size() <= 30 &&
                               std::all_of(userName.begin(), userName.end(), [](unsigned char c) {
                                   return std::isalnum(c) || c == '.' || c == '_';
                               });
    if (!userNameShape) return envelope(call, false, "SRV-400", "Tên đăng nhập phải gồm 6 đến 30 chữ cái, chữ số, dấu chấm hoặc gạch dưới");
    const std::string previous = lead.services ? lead.services->value("userNameRegisterZuv", "") : "";
    if (catalog_.isUserNameTaken(userName) && userName != previous)
        return envelope(call, false, "SRV-409", "Tên đăng nhập đã tồn tại, vui lòng chọn tên khác");
    const std::string email = get("emailRegisterZuv");
    const auto at = email.find('@');
    if (!email.empty() && (at == std::string::npos || at == 0 || email.find('.', at) == std::string::npos))
        return envelope(call, false, "SRV-400", "Email không hợp lệ");
    if (card.value_or(false)) {
        if (!catalog_.isCardType(get("cardRegister")))
            return envelope(call, false, "SRV-400", "Vui lòng chọn loại thẻ");
        if (atHome.value_or(true)) {
            if (!validPlace(catalog_, get("receiveAtHomeProvinceCode"), get("receiveAtHomeDistrictCode"),
                            get("receiveAtHomeWardsCode")) ||
                trimmed(get("receiveAtHomeDetail")).empty())
                return envelope(call, false, "SRV-400", "Địa chỉ nhận thẻ không hợp lệ");
        } else if (!catalog_.branch(get("receiveCardBranchCode"))) {
            return envelope(call, false, "SRV-400", "Vui lòng chọn chi nhánh nhận thẻ");
        }
    }
    if (virtualCard.value_or(false) &&
        ((get("secretQuestion") != "SQM" && get("secretQuestion") != "SQS") || trimmed(get("answerQuestion")).empty()))
        return envelope(call, false, "SRV-400", "Vui lòng nhập câu trả lời cho câu hỏi bảo mật");
    lead.services = j;
    touch(lead, "4-2");
    return envelope(call, true, "00", "Đăng ký dịch vụ thành công");
}

Reply Onboarding::requestFinalOtp(const Call& call, Lead& lead) {
    if (lead.lastStep != "4-2" || lead.status == "COMPLETED")
        return envelope(call, false, "LEAD-409", "Vui lòng hoàn tất đăng ký dịch vụ trước khi ký hợp đồng",
                        registrationData(lead, lead.phone, ""));
    OtpSession session = newSession();
    session.phone = lead.phone;
    const std::string id = session.id;
    lead.finalOtp = std::move(session);
    return envelope(call, true, "LEAD-01", kOtpSentTo + lead.phone, registrationData(lead, lead.phone, id));
}

Reply Onboarding::confirmFinal(const Call& call, Lead& lead) {
    BodyReader body(call.body);
    const std::string sessionId = body.text("sessionToConfirmed");
    const std::string otp = body.text("otp");
    if (!body.ok()) return badRequest(call);
    Reply failure;
    if (!checkOtp(call, lead.finalOtp, sessionId, otp, failure)) return failure;

    const Json services = lead.services.value_or(Json::object());
    const bool card = services.value("isRegisterCard", Json()).is_boolean() && services["isRegisterCard"].get<bool>();
    const bool atHome = !services.value("isReceiveAtHome", Json()).is_boolean() || services["isReceiveAtHome"].get<bool>();
    const long long fee = std::stoll(lead.accountFee.empty() ? "0" : lead.accountFee);
    std::string branchAddress, homeAddress;
    if (card && !atHome) {
        branchAddress = services.value("receiveCardBranchAddress", "");
    } else if (card) {
        homeAddress = services.value("receiveAtHomeDetail", "") + ", " + services.value("receiveAtHomeWards", "") + ", " +
                      services.value("receiveAtHomeDistrict", "") + ", " + services.value("receiveAtHomeProvince", "");
    }
    const std::string transactionId = "FT" + now("yyMMdd") + randomDigits(8);
    Json data{{"code", "00"},
              {"message", "Mở tài khoản thành công"},
              {"status", "SUCCESS"},
              {"cif", "20" + std::to_string(lead.id)},
              {"accountNumber", lead.accountNumber.empty() ? ownAccountNumber(lead) : lead.accountNumber},
              {"debitCardNumber", card ? "9704 68** **** " + randomDigits(4) : ""},
              {"vekUserName", services.value("userNameRegisterZuv", "")},
              {"vekReason", ""},
              {"fee", formatAmount(fee)},
              {"registerFATCAStatus", "SUCCESS"},
              {"updateCifStatus", "SUCCESS"},
              {"vekStatus", "SUCCESS"},
              {"van", fee > 0 ? "9600" + std::to_string(lead.id) : ""},
              {"holdStatus", fee > 0 ? "HOLD" : "ACTIVE"},
              {"timeOfHolding", fee > 0 ? QDateTime::currentDateTime().addDays(7).toString("HH:mm dd/MM/yyyy").toStdString() : ""},
              {"accountNumberTransactionId", transactionId},
              {"sessionId", randomHex(8)},
              {"fullName", lead.identity.fullName},
              {"cardName", card ? catalog_.cardTitle(services.value("cardRegister", "")) : ""},
              {"addressBranch", branchAddress},
              {"addressReceiveCard", homeAddress}};
    if (lead.accountNumber.empty()) lead.accountNumber = data["accountNumber"].get<std::string>();
    lead.status = "COMPLETED";
    lead.opened = data;
    lead.updatedDate = now();
    return envelope(call, true, "00", "Mở tài khoản thành công", std::move(data));
}

Reply Onboarding::contractPage(const Call& call) {
    Lead* lead = leadByToken("Bearer " + queryValue(call, "token"));
    if (!lead) return Reply{401, "text/html; charset=utf-8", Artwork::sessionExpiredPage()};
    const Identity& id = lead->identity;
    const Json services = lead->services.value_or(Json::object());
    const bool card = services.value("isRegisterCard", Json()).is_boolean() && services["isRegisterCard"].get<bool>();
    ContractFields fields{id.fullName,
                          id.pid,
                          id.dob,
                          id.issueDate,
                          id.issuePlace,
                          id.street + ", " + id.residence.wardName + ", " + id.residence.districtName + ", " +
                              id.residence.provinceName,
                          lead->phone,
                          lead->accountNumber.empty() ? ownAccountNumber(*lead) : lead->accountNumber,
                          card ? catalog_.cardTitle(services.value("cardRegister", "")) : "",
                          now("dd/MM/yyyy")};
    return Reply{200, "text/html; charset=utf-8", Artwork::contractPage(fields)};
}

}  // namespace backend
