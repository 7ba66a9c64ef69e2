/*
 * Skips e-mails made of blanks alone and keeps the first place of a repeated uid.
 */
#include "rspp/destinatari_sollecito.h"

namespace orv {

QStringList hrPreselezionati(const QList<HrSollecito> &hr) {
    QStringList uid;
    for (const HrSollecito &h : hr)
        if (!h.email.trimmed().isEmpty() && !uid.contains(h.uid))
            uid << h.uid;
    return uid;
}

} // namespace orv
