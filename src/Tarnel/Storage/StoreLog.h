#pragma once

// The logging category of the library store ("quillory.store"): warnings only unless enabled.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStore)
