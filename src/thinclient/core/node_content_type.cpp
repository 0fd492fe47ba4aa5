#include "thinclient/core/node_content_type.h"

namespace core {

const char* const nodeContentTypeFileExt[6] = {".node.bin", ".node.trn", ".node.cfg", ".node.run", ".node.dsl", nullptr};

} // namespace core
