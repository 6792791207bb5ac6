/*
 * Checks and answers the identity-document photos and the liveness video for a lead. Flags on the
 * lead make the back wait for the front and the video wait for the back. Each photo is refused
 * when missing, too large or not a JPEG before the lead is marked, and the front answer echoes the
 * photo beside identity details already held on the lead. The video is handled in three parts: a
 * refusal check, the VideoCheck inspection that runs without the lead, and a verdict that marks
 * it. Size refusals share one code and state their limit in units people read.
 */
#include "CaptureUploads.h"

#include <QByteArray>
#include <QString>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "Values.h"

namespace backend {
namespace {

// One code for every size or resolution refusal, photo or video, so each asks the customer to
// retake.
const char* const kTooLargeCode = "KYC-04";

// Looks only at the first three bytes, the JPEG start-of-image marker and the next marker byte;
// three bytes or fewer never count as JPEG.
bool isJpeg(std::string_view bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::string base64(std::string_view bytes) {
    // fromRawData wraps the upload's bytes without copying them; only the base64 text is new.
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// A size as the customer reads it, rounded down: "20 MB", "292 KB".
std::string sizeForPeople(std::size_t bytes) {
    // Units of 1024, so 1,536 bytes read "1 KB" and 12,533,760 bytes read "11 MB".
    constexpr std::size_t kKilo = 1024, kMega = 1024 * 1024;
    if (bytes >= kMega) return std::to_string(bytes / kMega) + " MB";
    if (bytes >= kKilo) return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " byte";
}

}  // namespace

Reply CaptureUploads::front(const Call& call, Lead& lead) const {
    const Upload* file = filePart(call);
    // A missing or doubled file part is a malformed request and gets HTTP 400, while the content
    // refusals below answer 200.
    if (!file) return envelope(call, false, "KYC-400", "Thiếu tệp ảnh tải lên", Json::object(), 400);
    // Size is checked before format, so an oversized upload is refused for its size whatever it
    // holds.
    if (file->content.size() > frontLimit()) return photoTooLarge(call, frontLimit());
    if (!isJpeg(file->content))
        return envelope(call, false, "KYC-01", "Ảnh mặt trước giấy tờ không hợp lệ, vui lòng chụp lại");
    lead.front = true;
    touch(lead, "3-0");
    const Identity& id = lead.identity;
    // A 9-character pid marks the old identity card; any other length is treated as a chip card.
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
    // The back is refused until a front photo has been accepted for this lead.
    if (!lead.front) return envelope(call, false, "KYC-02", "Vui lòng chụp mặt trước giấy tờ trước");
    // The back is not echoed, so it is held only to the upload limit.
    if (file->content.size() > limits_.maxBytes) return photoTooLarge(call, limits_.maxBytes);
    if (!isJpeg(file->content))
        return envelope(call, false, "KYC-01", "Ảnh mặt sau giấy tờ không hợp lệ, vui lòng chụp lại");
    lead.back = true;
    touch(lead, "3-1");
    const bool oldCard = lead.pid.size() == 9;
    return envelope(call, true, "00", "Nhận dạng thành công",
                    Json{{"issueDate", lead.identity.issueDate},
                         {"issueLoc", lead.identity.issuePlace},
                         {"type", oldCard ? "old_back" : "chip_back"}});
}

std::optional<Reply> CaptureUploads::livenessRefusal(const Call& call, const Lead& lead) const {
    if (!filePart(call)) return envelope(call, false, "KYC-400", "Thiếu tệp video tải lên", Json::object(), 400);
    if (!lead.back) return envelope(call, false, "KYC-02", "Vui lòng chụp giấy tờ tùy thân trước");
    return std::nullopt;
}

std::optional<VideoFault> CaptureUploads::checkVideo(const Call& call) const {
    const Upload* file = filePart(call);
    // Without a file part the video counts as unusable, which the verdict turns into KYC-03.
    if (!file) return VideoFault{VideoFault::Kind::unusable, "no video"};
    std::optional<VideoFault> fault = videoCheck_.fault(file->content);
    // What decoding took goes back to the system rather than staying with this server thread.
    malloc_trim(0);
    return fault;
}

Reply CaptureUploads::livenessVerdict(const Call& call, Lead& lead, const std::optional<VideoFault>& fault) const {
    // Every refusal is logged with its reason and touches the lead with 3-2 before the answer is
    // chosen by kind.
    if (fault) {
        std::fprintf(stderr, "ekyc_backend: liveness video refused: %s\n", fault->reason.c_str());
        touch(lead, "3-2");
        switch (fault->kind) {
            case VideoFault::Kind::tooManyBytes: return videoTooLarge(call);
            case VideoFault::Kind::tooLargeSide:
                return envelope(call, false, kTooLargeCode,
                                "Độ phân giải video vượt quá mức cho phép (tối đa " +
                                    std::to_string(limits_.maxVideoSide) + " x " + std::to_string(limits_.maxVideoSide) +
                                    " điểm ảnh), vui lòng quay lại");
            // An unusable video leaves the switch and gets the face-not-recognised answer.
            case VideoFault::Kind::unusable: break;
        }
        return envelope(call, false, "KYC-03", "Không nhận diện được khuôn mặt, vui lòng thử lại");
    }
    lead.liveness = true;
    touch(lead, "3-3");
    return envelope(call, true, "00", "Xác thực khuôn mặt thành công",
                    Json{{"issueDate", lead.identity.issueDate}, {"issueLoc", lead.identity.issuePlace}});
}

Reply CaptureUploads::livenessBusy(const Call& call, int checking) const {
    std::fprintf(stderr, "ekyc_backend: liveness video not checked: busy with %d others\n", checking);
    return envelope(call, false, "SYS-503", "Hệ thống đang bận, vui lòng thử lại sau", Json::object(), 503);
}

std::optional<Reply> CaptureUploads::oversized(const Call& call) const {
    // Only POSTs to the three upload paths get an upload answer; the path is normalized first, so
    // one sent with a doubled leading slash still matches.
    if (call.method != "POST") return std::nullopt;
    const std::string path = normalizedPath(call.path);
    if (path == "/user-api/lead-auth/private/api/pid/front") return photoTooLarge(call, frontLimit());
    if (path == "/user-api/lead-auth/private/api/pid/back") return photoTooLarge(call, limits_.maxBytes);
    if (path == "/user-api/lead-auth/private/api/pid/liveness") return videoTooLarge(call);
    return std::nullopt;
}

// With the default 20 MiB limit this is the echo cap, (16 MiB - 64 KiB) / 4 * 3 = 12,533,760
// bytes; a smaller upload limit takes over.
std::size_t CaptureUploads::frontLimit() const { return std::min(limits_.maxBytes, kLargestEchoedPhoto); }

// Refusals the customer can act on: the envelope with 200, so that the module shows its message alone.
Reply CaptureUploads::photoTooLarge(const Call& call, std::size_t limit) const {
    return envelope(call, false, kTooLargeCode,
                    "Ảnh tải lên vượt quá dung lượng cho phép (tối đa " + sizeForPeople(limit) + "), vui lòng chụp lại");
}

Reply CaptureUploads::videoTooLarge(const Call& call) const {
    return envelope(call, false, kTooLargeCode,
                    "Video tải lên vượt quá dung lượng cho phép (tối đa " + sizeForPeople(limits_.maxBytes) +
                        "), vui lòng quay lại");
}

}  // namespace backend
