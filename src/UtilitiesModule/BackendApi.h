// Marks what the backend defines: plug-ins are built with hidden visibility and
// must still reach these symbols in the process that loads them.
#pragma once

#define OVEL_BACKEND_API __attribute__((visibility("default")))
