#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace ekyc {

struct EKycDropDownButtonModel {
    int id = 0;
    QString label;  // shown
    QString value;  // the caller's code
    bool operator==(const EKycDropDownButtonModel&) const = default;
};

// A bordered single-choice list that takes the remaining width of its row or column. It keeps no
// selection of its own: choosing an item calls `onChanged` with that item's `id`, and the caller
// stores the index and shows it with setSelectedIndex(). An index outside the items shows an empty
// field. Labels show whole, wrapped within the screen width less 82: the field and a row of the list
// are 48 high, or taller for a label of several lines. A tab in a label reads as a word space.
class EKycDropDownButton : public QWidget {
    Q_OBJECT
public:
    EKycDropDownButton(std::vector<EKycDropDownButtonModel> items, int selectedIndex,
                       std::function<void(std::optional<int>)> onChanged, QWidget* parent = nullptr);
    ~EKycDropDownButton() override;

    const std::vector<EKycDropDownButtonModel>& items() const { return items_; }
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    // New items close an open menu (its rows would no longer match).
    void setItems(std::vector<EKycDropDownButtonModel> items);
    // The label shown in the closed field.
    QString shownLabel() const;
    // The lines the closed field draws its label in, and those of an item in the open list.
    QStringList shownLines() const;
    QStringList itemLines(int position) const;
    // The open menu, or null while closed, and where an item's row lies in it.
    QWidget* menu() const;
    QRect itemRect(int position) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Opens the menu (a tap on the field does the same).
    void openMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int position);
    // How wide a label may be in the field (of a given width) and in a row of the list.
    int fieldLabelWidth(int fieldWidth) const;
    int itemLabelWidth() const;
    int itemHeight(int position) const;

    std::vector<EKycDropDownButtonModel> items_;
    int selectedIndex_;
    std::function<void(std::optional<int>)> onChanged_;
    class Menu;
    Menu* menu_ = nullptr;
};

}  // namespace ekyc
