#pragma once
#include <functional>

class QVBoxLayout;

namespace ekyc {

// How much of the line "Nhấn Bắt đầu thực hiện việc xác thực thông tin" is bold.
enum class StartLineBold { buttonName, buttonNameAndRest };

// The end of step three's introductions: that line, `gapToButton` px, the "Bắt đầu" button that calls
// `onStart`, and a 16-px gap; each between the column's side gaps.
void addStartPrompt(QVBoxLayout* column, StartLineBold bold, int gapToButton, std::function<void()> onStart);

}  // namespace ekyc
