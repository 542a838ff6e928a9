#include "settings/frmSet.h"

frmSet::frmSet(QComboBox&, QPushButton&, QWidget* owner) : QDialog(owner) {}
