#pragma once
#include <QWidget>
#include <array>
#include <vector>

#include "step_four/components/choose_address/EKycSearchableListModel.h"

class QListView;

namespace ekyc {

class EKycTextInput;
class Navigator;

// A full page on which one entry is chosen: "Quay lại", a search field and the list of entries.
// The search keeps the entries whose name without diacritics, name or code contains the typed text,
// letter case aside. A tap pops the page with the entry (QVariant of EKycSearchableListModel); going
// back pops it with nothing.
class EKycSearchableList : public QWidget {
    Q_OBJECT
public:
    EKycSearchableList(Navigator& navigator, std::vector<EKycSearchableListModel> items, QWidget* parent = nullptr);

    const std::vector<EKycSearchableListModel>& items() const { return items_; }
    // The entries shown, in their order.
    std::vector<EKycSearchableListModel> filteredItems() const;
    // Shows the entries that match `query` (what typing in the search field does).
    void filter(const QString& query);

    EKycTextInput* searchField() const { return search_; }
    QListView* list() const { return list_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Entries;

    Navigator& navigator_;
    std::vector<EKycSearchableListModel> items_;
    // Lower-cased search keys of each item: name without diacritics, name, code.
    std::vector<std::array<QString, 3>> keys_;
    EKycTextInput* search_;
    QListView* list_;
    Entries* entries_;
};

}  // namespace ekyc
