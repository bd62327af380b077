#include "recordings/PowerGuard.h"

BOOL CPowerGuard::Hibernate(BOOL) { return FALSE; }
