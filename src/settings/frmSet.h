#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// Placeholder: the settings window, opened over the main window.
class frmSet : public QDialog {
    Q_OBJECT
public:
    frmSet(QComboBox& mainList, QPushButton& mainChange, QWidget* owner);
};
