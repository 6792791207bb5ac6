#pragma once
#include <QObject>

namespace ekyc {

// Base of the state holders: screens re-render from their holder when it notifies.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyListeners() { emit changed(); }

signals:
    void changed();
};

}  // namespace ekyc
