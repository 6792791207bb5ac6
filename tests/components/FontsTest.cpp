// The named families resolve to Inter's face of their weight, which draws Vietnamese.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "components/EKycFonts.h"

using ekyc::EKycFonts;

namespace {

// One row of the table: the instance's name, the family handed to EKycFonts::font, the weight
// asked for and the weight QFontInfo must then report.
struct NamedFamily {
    const char* name;
    QString family;
    QFont::Weight requested;
    QFont::Weight drawn;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const NamedFamily& c, std::ostream* out) { *out << c.name; }

class NamedFamilyTest : public testing::TestWithParam<NamedFamily> {};

TEST_P(NamedFamilyTest, ResolvesToInterAtTheFaceWeight) {
    const QFont font = EKycFonts::font(GetParam().family, 16, GetParam().requested);
    const QFontInfo info(font);
    // Fatal on purpose: if another font was substituted, the weight and glyph checks below would
    // test the wrong face.
    ASSERT_EQ(info.family(), EKycFonts::kStandIn) << "fonts-inter is not installed (scripts/setup.sh)";
    EXPECT_EQ(info.weight(), GetParam().drawn);
    EXPECT_EQ(info.pixelSize(), 16);
    const QFontMetrics metrics(font);
    for (const QChar c : QStringLiteral("Đăng ký tài khoản Quý khách ỨỬỰ ễộữỹ"))
        EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << static_cast<unsigned>(c.unicode());
}

// The rows show that the weight follows the family, not the request, unless more is asked: kMedium
// asked at Normal is drawn Medium, asked at Bold it is drawn Bold; the lambda names each instance
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Families, NamedFamilyTest,
    testing::Values(NamedFamily{"Medium", EKycFonts::kMedium, QFont::Normal, QFont::Medium},
                    NamedFamily{"MediumAskedBold", EKycFonts::kMedium, QFont::Bold, QFont::Bold},
                    NamedFamily{"SemiBold", EKycFonts::kSemiBold, QFont::Normal, QFont::DemiBold},
                    NamedFamily{"Bold", EKycFonts::kBold, QFont::Normal, QFont::Bold}),
    [](const testing::TestParamInfo<NamedFamily>& info) { return std::string(info.param.name); });

}  // namespace
