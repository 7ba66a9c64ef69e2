#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// The viewer of the safety archive, as the document-visibility rules see it.
// Texts are kept as stored (not trimmed): the rules trim where they must.
class Osservatore {
public:
    Osservatore() = default;
    Osservatore(QString livelloGestione, QString azienda, QString uid, bool isRspp,
                QStringList aziendeGestiteRspp, QStringList aziendeSeguiteMedico, QString datoreDi);

    const QString &livelloGestione() const { return m_livelloGestione; }
    const QString &azienda() const { return m_azienda; }
    const QString &uid() const { return m_uid; }
    bool isRspp() const { return m_isRspp; }
    const QStringList &aziendeGestiteRspp() const { return m_aziendeGestiteRspp; }
    const QStringList &aziendeSeguiteMedico() const { return m_aziendeSeguiteMedico; }
    const QString &datoreDi() const { return m_datoreDi; }

    bool operator==(const Osservatore &) const = default;

private:
    QString m_livelloGestione;
    QString m_azienda;
    QString m_uid;
    bool m_isRspp = false;
    QStringList m_aziendeGestiteRspp;
    QStringList m_aziendeSeguiteMedico;
    QString m_datoreDi;
};

} // namespace orv
