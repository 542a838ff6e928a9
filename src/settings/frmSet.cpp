#include "settings/frmSet.h"
