#pragma once
// Step four's searchable list page (provinces, districts, wards, branches) driven as a customer does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>

#include "platform/Navigator.h"
#include "step_four/components/choose_address/EKycSearchableList.h"
#include "support/NavigatorProbe.h"

namespace ekyc::test {

inline EKycSearchableList* topList(const Navigator& navigator) {
    const Route* route = navigator.topRoute();
    return route ? qobject_cast<EKycSearchableList*>(route->content()) : nullptr;
}

// The list page a click on `box` opened; null, and a test failure, when it opened none.
inline EKycSearchableList* openListOf(const Navigator& navigator, QWidget* box) {
    NavigatorProbe::click(box);
    EKycSearchableList* list = topList(navigator);
    EXPECT_TRUE(list) << "no list page opened";
    return list;
}

// The codes of the entries the list shows, in order.
inline QStringList offered(const EKycSearchableList* list) {
    QStringList codes;
    for (const auto& item : list->filteredItems()) codes << item.code;
    return codes;
}

// Scrolls row `row` into view and taps it.
inline void tapRow(QListView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QApplication::processEvents();
    NavigatorProbe::click(view->viewport(), view->visualRect(index).center());
}

// Taps row `row` and waits for the list page to close with it.
inline void pickRow(const Navigator& navigator, EKycSearchableList* list, int row) {
    ASSERT_TRUE(list);
    tapRow(list->list(), row);
    ASSERT_TRUE(waitUntil([&] { return !topList(navigator); }));
    QApplication::processEvents();
}

// Taps the entry called `name`; a test failure when the list shows none.
inline void tapEntry(EKycSearchableList* list, const QString& name) {
    ASSERT_TRUE(list);
    const auto entries = list->filteredItems();
    int row = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) row = int(i);
    ASSERT_GE(row, 0) << "no entry " << name.toStdString();
    tapRow(list->list(), row);
}

}  // namespace ekyc::test
