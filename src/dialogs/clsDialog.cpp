#include "dialogs/clsDialog.h"
