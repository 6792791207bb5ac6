#pragma once
// The parts both card pickers show of an offer: its picture from the back end, its description
// blocks and the dashed frame around them.
#include <QUrl>
#include <QWidget>

#include "apis/models/response/CardInfoResponseModel.h"
#include "platform/NetworkImage.h"

namespace ekyc {

// Where the back end serves the picture called `imageName` (percent-encoded into the query).
QUrl cardImageUrl(const QString& baseUrl, const QString& imageName);

// An offer's picture: 158 wide, as high as the picture asks, corners rounded by 10. Empty until it
// has loaded, and when it cannot load.
class EKycCardPicture : public NetworkImage {
    Q_OBJECT
public:
    static constexpr int kWidth = 158;
    explicit EKycCardPicture(const QUrl& url, QWidget* parent = nullptr);

    // Never wider than its own width, whatever room its row offers.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
};

// The description blocks of an offer: each a title led by the bank's mark, then its lines as bullets.
class EKycCardDescription : public QWidget {
    Q_OBJECT
public:
    explicit EKycCardDescription(const std::vector<DescriptionNew>& blocks, QWidget* parent = nullptr);
};

// A grey box with rounded corners (12) inside a dashed frame; its content sits 16 from the box's edges.
class EKycCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit EKycCardFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ekyc
