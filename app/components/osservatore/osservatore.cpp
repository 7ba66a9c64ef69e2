/*
 * Fills the viewer from values taken by copy and moved into place, so the object owns its texts
 * and lists, and the references its accessors return last no longer than it does.
 */
#include "components/osservatore/osservatore.h"

#include <utility>

namespace orv {

Osservatore::Osservatore(QString livelloGestione, QString azienda, QString uid, bool isRspp,
                         QStringList aziendeGestiteRspp, QStringList aziendeSeguiteMedico,
                         QString datoreDi)
    : m_livelloGestione(std::move(livelloGestione))
    , m_azienda(std::move(azienda))
    , m_uid(std::move(uid))
    , m_isRspp(isRspp)
    , m_aziendeGestiteRspp(std::move(aziendeGestiteRspp))
    , m_aziendeSeguiteMedico(std::move(aziendeSeguiteMedico))
    , m_datoreDi(std::move(datoreDi)) {}

} // namespace orv
