#pragma once

#include "rspp/sollecito_rspp.h"

#include <QStringList>

namespace orv {

// The uids of the HR people with an e-mail, in list order: chosen at start.
QStringList hrPreselezionati(const QList<HrSollecito> &hr);

} // namespace orv
