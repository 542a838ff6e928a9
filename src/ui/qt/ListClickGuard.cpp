#include "ui/qt/ListClickGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QStyleHints>

namespace ui::qt {

ListClickGuard::ListClickGuard(QComboBox* combo, QWidget* window)
    : QObject(window), m_combo(combo), m_listArea(combo->view()->viewport()) {
    m_listArea->installEventFilter(this);
    // The controls that the open list may cover; the list itself is the combo box's child.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->installEventFilter(this);
}

bool ListClickGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == m_listArea) {
        // The release that chooses an entry is the one that closes the list.
        if (type == QEvent::MouseButtonRelease) {
            m_sinceChosen.start();
            m_chosenAt = mouse->globalPosition().toPoint();
        }
        return false;
    }
    if (!m_sinceChosen.isValid() || m_combo->view()->isVisible())
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool sameDoubleClick =
        m_sinceChosen.elapsed() <= hints->mouseDoubleClickInterval() &&
        (mouse->globalPosition().toPoint() - m_chosenAt).manhattanLength() <=
            hints->mouseDoubleClickDistance();
    if (!sameDoubleClick) {
        m_sinceChosen.invalidate();
        return false;
    }
    // Its release finds no pressed button and does nothing either.
    if (type == QEvent::MouseButtonRelease)
        m_sinceChosen.invalidate();
    return true;
}

} // namespace ui::qt
