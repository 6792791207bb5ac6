#pragma once
#include <QSize>

#include "platform/CallOwner.h"

#include "platform/LoadingOverlay.h"
#include "platform/Navigator.h"
#include "platform/ProviderContainer.h"
#include "platform/RootWindow.h"

namespace ekyc {

// What a screen reaches from where it stands: the state holders, the navigator, the
// loading overlay and the screen metrics.
class BuildContext {
public:
    BuildContext() = default;
    BuildContext(ProviderContainer* providers, RootWindow* root) : providers_(providers), root_(root) {}

    bool isValid() const { return providers_ && root_; }

    // The same context on behalf of `screen`: the calls awaited through it (whileShown) are
    // dropped once the screen's route is gone.
    BuildContext ownedBy(const QWidget* screen) const {
        BuildContext owned = *this;
        owned.owner_ = CallOwner(screen);
        return owned;
    }
    // The same context for a call made for `asking`: once the question is asked again, the answer is
    // dropped as it is for a screen that is gone.
    BuildContext askingFor(const Question::Asking& asking) const {
        BuildContext asked = *this;
        asked.owner_ = owner_.asking(asking);
        return asked;
    }
    const CallOwner& owner() const { return owner_; }
    // False once the screen this context acts for has left the navigator (or, for a context of
    // askingFor, once the question has been asked again).
    bool isShown() const { return !owner_.isGone(); }

    template <class T>
    T& read() const {
        return providers_->read<T>();
    }
    ProviderContainer& providers() const { return *providers_; }
    Navigator& navigator() const { return root_->navigator(); }
    LoadingOverlay& loadingOverlay() const { return root_->loadingOverlay(); }
    RootWindow& rootWindow() const { return *root_; }
    QSize screenSize() const { return root_->size(); }
    double bottomInset() const { return root_->bottomInset(); }

private:
    ProviderContainer* providers_ = nullptr;
    RootWindow* root_ = nullptr;
    CallOwner owner_;
};

}  // namespace ekyc
