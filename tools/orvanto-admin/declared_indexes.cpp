#include "tools/orvanto-admin/declared_indexes.h"

namespace orv::admin {

db::EmbeddedOptions importOptions() {
    db::EmbeddedOptions options;
    // The program's own index file, built into the tool.
    options.indexFile = QStringLiteral(":/orvanto-admin/firestore.indexes.json");
    return options;
}

} // namespace orv::admin
