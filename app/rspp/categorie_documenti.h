#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "platform/core/result.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace orv {

// One read each, sorted by "ordine" (missing 0), ties in read order.
// The categories of personal documents ("perAzienda" not true).
QCoro::Task<core::Result<QList<DocCategorieRecord>>> categoriePersonali();
// The categories of company documents ("perAzienda" true).
QCoro::Task<core::Result<QList<DocCategorieRecord>>> categorieAziendali();

} // namespace orv
