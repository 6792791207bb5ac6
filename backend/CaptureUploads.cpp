#include "CaptureUploads.h"

#include <QByteArray>
#include <QString>

#include "Values.h"

namespace backend {
namespace {

constexpr size_t kMaxUploadBytes = 20 * 1024 * 1024;

bool isJpeg(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isMp4(const std::string& bytes) { return bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0; }

std::string base64(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

}  // namespace

Reply CaptureUploads::front(const Call& call, Lead& lead) const {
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

Reply CaptureUploads::back(const Call& call, Lead& lead) const {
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

Reply CaptureUploads::liveness(const Call& call, Lead& lead) const {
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

}  // namespace backend
