/*
 * Binds DocCategorieRecord to "docCategorie"; there is no builder to define here.
 */
#include "backend/schema/doc_categorie_record.h"

namespace orv {

ORV_RECORD_DEFINE(DocCategorieRecord, "docCategorie")

} // namespace orv
