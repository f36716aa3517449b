// UpdateEntry is shared by the device models (the chosen firmware), the
// worker's notifications and the online services, so it lives in the core:
// see app/update_entry.h. Include that header; this one only forwards.
#pragma once

#include "app/update_entry.h"
