#include "core/xa_jqv_ctv.h"

// The school-term and class overview records are plain types; nothing here needs code.
