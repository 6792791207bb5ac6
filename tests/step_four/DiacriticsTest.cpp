// Search keys of Vietnamese names: every vowel with every tone mark, in both cases, precomposed or
// built from combining marks in any order, and đ/Đ, give the plain letter.
#include <gtest/gtest.h>

#include "utils/RemoveDiacritics.h"

using namespace ekyc;

namespace {

// Combining marks: the vowel's own mark (breve, circumflex, horn) and the five tone marks.
constexpr char16_t kBreve = 0x0306, kCircumflex = 0x0302, kHorn = 0x031B;
constexpr char16_t kTones[] = {0x0300 /* huyền */, 0x0301 /* sắc */, 0x0309 /* hỏi */, 0x0303 /* ngã */,
                               0x0323 /* nặng */};

struct Vowel {
    char base;
    char16_t mark;         // 0: none
    const char* toned;     // the six precomposed forms: no tone, then the tones in kTones order
};

const Vowel kVowels[] = {
    {'a', 0, "aàáảãạ"},           {'a', kBreve, "ăằắẳẵặ"}, {'a', kCircumflex, "âầấẩẫậ"},
    {'e', 0, "eèéẻẽẹ"},           {'e', kCircumflex, "êềếểễệ"}, {'i', 0, "iìíỉĩị"},
    {'o', 0, "oòóỏõọ"},           {'o', kCircumflex, "ôồốổỗộ"}, {'o', kHorn, "ơờớởỡợ"},
    {'u', 0, "uùúủũụ"},           {'u', kHorn, "ưừứửữự"},  {'y', 0, "yỳýỷỹỵ"},
};

QString chars(std::initializer_list<char16_t> units) {
    QString s;
    for (char16_t u : units)
        if (u) s += QChar(u);
    return s;
}

TEST(RemoveDiacriticsTest, EveryVowelWithEveryToneInEveryFormGivesItsPlainLetter) {
    for (const Vowel& v : kVowels) {
        const QString precomposed = QString::fromUtf8(v.toned);
        ASSERT_EQ(precomposed.size(), 6) << v.toned;
        for (int tone = 0; tone < 6; ++tone) {
            const char16_t toneMark = tone == 0 ? 0 : kTones[tone - 1];
            const QString base(QLatin1Char(v.base));
            const QString forms[] = {
                precomposed.mid(tone, 1),                                   // one code point
                base + chars({v.mark, toneMark}),                           // letter, vowel mark, tone
                base + chars({toneMark, v.mark}),                           // the marks the other way round
                QString(precomposed.at(0)) + chars({toneMark}),             // precomposed vowel, combining tone
            };
            for (const QString& form : forms) {
                SCOPED_TRACE(form.toStdString());
                EXPECT_EQ(removeDiacritics(form), base);
                EXPECT_EQ(removeDiacritics(form.toUpper()), base.toUpper());
            }
        }
    }
}

TEST(RemoveDiacriticsTest, NamesKeepTheirLettersSpacesAndDigits) {
    const struct {
        const char* name;
        const char* key;
    } names[] = {
        {"Thành phố Hà Nội", "Thanh pho Ha Noi"},
        {"Tỉnh Đắk Lắk", "Tinh Dak Lak"},
        {"Thừa Thiên Huế", "Thua Thien Hue"},
        {"Bà Rịa - Vũng Tàu", "Ba Ria - Vung Tau"},
        {"Phường Ô Chợ Dừa", "Phuong O Cho Dua"},
        {"ĐỒNG THÁP", "DONG THAP"},
        {"đường số 7", "duong so 7"},
        {"Quận 1", "Quan 1"},
        {"Korvel Bank - Chi nhánh Ba Đình", "Korvel Bank - Chi nhanh Ba Dinh"},
        {"", ""},
    };
    for (const auto& n : names) {
        const QString name = QString::fromUtf8(n.name);
        const QString expected = QString::fromUtf8(n.key);
        EXPECT_EQ(removeDiacritics(name), expected) << n.name;
        EXPECT_EQ(removeDiacritics(name.normalized(QString::NormalizationForm_D)), expected) << n.name;
    }
}

}  // namespace
