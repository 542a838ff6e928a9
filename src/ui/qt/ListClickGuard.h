#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

class QComboBox;
class QWidget;

namespace ui::qt {

// A double click on an entry of a combo box's open list: the first click chooses the entry
// and closes the list, and the second lands on whatever lay beneath it, such as a button that
// then acts at once. A press on the window's controls that comes within the double-click time
// and distance of the click that closed the list belongs to that double click and is dropped;
// any other click, and a deliberate one a moment later, goes through.
class ListClickGuard : public QObject {
public:
    ListClickGuard(QComboBox* combo, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_combo;
    QObject* m_listArea;
    QElapsedTimer m_sinceChosen;
    QPoint m_chosenAt;
};

} // namespace ui::qt
