#pragma once
#include <QString>

namespace ekyc {

// Where the bundled assets are: $EKYC_ASSET_ROOT, else the source tree's root.
class Assets {
public:
    static QString root();
    // "assets/" + name, accepting names written with or without a leading "./".
    static QString path(const QString& name);
};

}  // namespace ekyc
