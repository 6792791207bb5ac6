#pragma once
#include <QWidget>

namespace ekyc {

class NetworkImage;

// The partner banner: the logo from AppConfig's `logo` address, centred in a box of height
// screen width / ratio + 8 (ratio: `logoRatio` when > 0, else 3). Without a logo it collapses to 0.
// The height is computed by the first build (first size query or show) that finds a logo and kept.
class EKycBanner : public QWidget {
    Q_OBJECT
public:
    explicit EKycBanner(QWidget* parent = nullptr);

    double height() const { return height_; }
    // Takes up the logo once the configuration holding it has arrived.
    void reload();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build() const;
    void placeLogo();

    mutable double height_ = 0;
    mutable NetworkImage* logo_ = nullptr;
};

}  // namespace ekyc
