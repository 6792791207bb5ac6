#pragma once
#include <QString>

namespace ekyc {

// The text without its Vietnamese diacritics: tone marks and the hat, breve and horn of the vowels
// are dropped, đ/Đ become d/D, case is kept. Precomposed and combining forms of the same letter
// give the same result, so a name typed without marks finds the name written with them.
QString removeDiacritics(const QString& text);

}  // namespace ekyc
