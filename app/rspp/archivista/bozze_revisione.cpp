/*
 * Keeps the texts typed as titles in a hash by proposal id, apart from the row widgets. `scrivi`
 * records what a row reports, `di` hands it back to a row built again, and `nuoveVersioni` prunes
 * the hash against each new list.
 */
#include "rspp/archivista/bozze_revisione.h"

#include <algorithm>

namespace orv {

void BozzeTitolo::scrivi(const QString &id, const QString &testo, bool inviata) {
    if (inviata && !m_bozze.contains(id))
        return;
    m_bozze.insert(id, Bozza{testo, inviata});
}

std::optional<BozzeTitolo::Bozza> BozzeTitolo::di(const QString &id) const {
    const auto it = m_bozze.constFind(id);
    if (it == m_bozze.cend())
        return std::nullopt;
    return *it;
}

void BozzeTitolo::nuoveVersioni(const QList<PropostaDocumento> &proposte,
                                const QHash<QString, PropostaSibe> &prima) {
    QHash<QString, const PropostaDocumento *> perId;
    for (const PropostaDocumento &p : proposte)
        perId.insert(p.id, &p);
    for (auto it = m_bozze.begin(); it != m_bozze.end();) {
        const PropostaDocumento *p = perId.value(it.key());
        bool via = !p;
        if (p && it->inviata) {
            const auto vecchia = prima.constFind(it.key());
            // A sent draft stays only while the proposal equals the version shown before and its
            // title still differs from the draft; with no earlier version to compare, it goes. An
            // unsent draft skips this test.
            via = vecchia == prima.cend() || *vecchia != p->proposta ||
                  p->proposta.titolo.value_or(QString()) == it->testo;
        }
        if (via)
            it = m_bozze.erase(it);
        else
            ++it;
    }
}

bool BozzeTitolo::nonInviate() const {
    return std::any_of(m_bozze.cbegin(), m_bozze.cend(), [](const Bozza &b) { return !b.inviata; });
}

} // namespace orv
