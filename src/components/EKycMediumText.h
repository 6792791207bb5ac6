#pragma once
#include <QFont>
#include <QLabel>

namespace ekyc {

// A plain-text label in a given font and colour, wrapping within its width. Plain text only:
// values from the back end are never read as markup.
class EKycText : public QLabel {
    Q_OBJECT
public:
    EKycText(const QString& text, const QFont& font, const QColor& color, Qt::Alignment align = Qt::AlignLeft,
             QWidget* parent = nullptr);

    // Prefers the width of its longest line unwrapped (like a text's intrinsic width); wraps when given less.
    QSize sizeHint() const override;
};

// Grey body text (FF6D767E, "svn_gilroy_medium") of the given size, weight, style and alignment.
class EKycMediumText : public EKycText {
    Q_OBJECT
public:
    explicit EKycMediumText(const QString& text, double fontSize = 14, QFont::Weight fontWeight = QFont::Normal,
                            QFont::Style fontStyle = QFont::StyleNormal, Qt::Alignment textAlign = Qt::AlignLeft,
                            QWidget* parent = nullptr);
};

// How far Vietnamese capitals with stacked marks rise above the font's ascent, in pixels.
int stackedMarksOverflow(const QFont& font);

}  // namespace ekyc
