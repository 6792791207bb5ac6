/*
 * Maps a card-validation verdict to the guidance text shown on a capture screen. A table of rows
 * groups several verdict classes under one message, and a linear search returns the text of the
 * first row that lists the class.
 */
#include "step_three/CardGuidance.h"

#include <vector>

namespace ekyc {
namespace {

using C = sdk::CardValidationClass;

struct Guidance {
    std::vector<C> classes;
    const char* text;
};

// Rows are searched in order and the first row listing the class wins. A class listed in no row
// gets an empty string, which the capture screens show as an empty banner message.
const Guidance kGuidance[] = {
    {{C::invalid_background, C::invalid_cut_edge_CCCD_front, C::invalid_cut_edge_CCCD_back,
      C::invalid_cut_edge_CMND_front, C::invalid_cut_edge_CMND_back, C::invalid_cut_edge_CHIP_front,
      C::invalid_cut_edge_CHIP_back},
     "Vui lòng đưa giấy tờ tùy thân vào khung"},
    {{C::invalid_hand_cover_CCCD_front, C::invalid_hand_cover_CCCD_back, C::invalid_hand_cover_CMND_front,
      C::invalid_hand_cover_CMND_back, C::invalid_hand_cover_CHIP_front, C::invalid_hand_cover_CHIP_back,
      C::invalid_spotlight_CCCD_front, C::invalid_spotlight_CCCD_back, C::invalid_spotlight_CMND_front,
      C::invalid_spotlight_CMND_back, C::invalid_spotlight_CHIP_front, C::invalid_spotlight_CHIP_back},
     "Tránh để giấy tờ bị chói sáng hoặc che khuất thông tin"},
    {{C::invalid_SIDE}, "Hãy sử dụng đúng mặt giấy tờ tùy thân"},
    {{C::valid_front_CCCD}, "Mặt trước CCCD hợp lệ"},
    {{C::valid_front_CMND}, "Mặt trước CMND hợp lệ"},
    {{C::valid_front_chip}, "Mặt trước CCCD găn chíp hợp lệ"},
    {{C::valid_back_CCCD}, "Mặt sau CCCD hợp lệ"},
    {{C::valid_back_chip}, "Mặt sau CCCD găn chíp hợp lệ"},
    {{C::valid_back_CMND}, "Mặt sau CMND hợp lệ"},
    {{C::valid_PASSPORT}, "Hộ chiếu hợp lệ"},
};

}  // namespace

QString getMessageFromCardValidationResult(sdk::CardValidationClass cardClass) {
    // Scans every class of every row, for example finding invalid_spotlight_CMND_back in the
    // second row. The matched text is converted from UTF-8 for each call.
    for (const Guidance& row : kGuidance)
        for (const C c : row.classes)
            if (c == cardClass) return QString::fromUtf8(row.text);
    return {};
}

}  // namespace ekyc
