/*
 * Works out which accounts are linked to the signed-in user and whether a request is addressed to
 * one of them, comparing e-mails in normalised form throughout. The resolver reads the linked
 * records and keeps those that link back. The confirmation first runs a plain predicate over the
 * user's own list, and only for a linked target does it look up the company and open the dialog. A
 * failed read gives an empty list or a generic label, while a cancellation is passed on.
 */
#include "components/multiazienda/account_collegati.h"

#include "backend/backend.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/cancelled.h"
#include "platform/ui/dialogs.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace orv {

namespace {

// Limits both the entries taken from the user's list and the records the query returns. Blanks are
// dropped after the cut, so a blank among the first five does not let the sixth in.
constexpr int kMassimoCollegati = 5;

} // namespace

QString emailNormalizzata(const std::optional<QString> &email) {
    return email.value_or(QString()).trimmed().toLower();
}

QCoro::Task<QList<AccountCollegatoInfo>> risolviAccountCollegati() {
    QList<AccountCollegatoInfo> out;
    try {
        const std::optional<UsersRecord> record = currentUserRecord();
        const QStringList lista = record ? record->accountCollegati() : QStringList();
        const QString mia = emailNormalizzata(utenteCorrenteEmail());
        // Without the user's own e-mail the link back cannot be tested: an empty value would match
        // a blank entry in another account's list.
        if (lista.isEmpty() || mia.isEmpty())
            co_return out;
        QStringList voci;
        for (const QString &v : lista.mid(0, kMassimoCollegati)) {
            if (!v.trimmed().isEmpty())
                voci << v.trimmed();
        }
        if (voci.isEmpty())
            co_return out;

        db::Array valori;
        for (const QString &v : voci)
            valori << db::Value(v);
        QueryOptions options;
        options.queryBuilder = [valori](db::Query q) {
            return q.where("email", db::Op::In, db::Value(valori));
        };
        options.limit = kMassimoCollegati;
        QCoro::Task<core::Result<QList<UsersRecord>>> lettura = queryUsersRecordOnce(options);
        const core::Result<QList<UsersRecord>> letti = co_await std::move(lettura);
        if (!letti.ok())
            co_return out;

        // Indexing by normalised e-mail lets the result follow the order of the user's list,
        // whatever order the records arrive in.
        QHash<QString, UsersRecord> indice;
        for (const UsersRecord &u : letti.value())
            indice.insert(emailNormalizzata(u.email()), u);
        for (const QString &voce : voci) {
            const auto it = indice.constFind(emailNormalizzata(voce));
            if (it == indice.cend())
                continue;
            const UsersRecord &u = *it;
            // Only an explicit false excludes the account; a record without the field counts as
            // active.
            if (u.hasOnOff() && !u.onOff())
                continue;
            if (u.azienda().trimmed().isEmpty())
                continue;
            // The link must be mutual: if A lists B but B does not list A, B is left out.
            bool ritorno = false;
            for (const QString &e : u.accountCollegati())
                ritorno = ritorno || emailNormalizzata(e) == mia;
            if (!ritorno)
                continue;
            out << AccountCollegatoInfo{voce, u.azienda()};
        }
    } catch (const core::Cancelled &) {
        // Caught ahead of the catch-all, which would otherwise turn a cancellation into an empty
        // list.
        throw;
    } catch (...) {
        out.clear();
    }
    co_return out;
}

bool eIndirizzatoAMe(const QStringList &collegati, const QString &emailUtente,
                     const QString &emailDestinatario) {
    const QString target = emailNormalizzata(emailDestinatario);
    // An empty target matches nothing, even when the user's e-mail or a list entry is empty too.
    if (target.isEmpty())
        return false;
    if (target == emailNormalizzata(emailUtente))
        return true;
    for (const QString &c : collegati) {
        if (emailNormalizzata(c) == target)
            return true;
    }
    return false;
}

bool isDestinoCrossAccount(const QStringList &collegati, const QString &emailUtente,
                           const QString &emailDestinatario) {
    const QString target = emailNormalizzata(emailDestinatario);
    // The user's own address is ruled out before the list is searched, so finding it among the
    // linked ones asks for no confirmation.
    if (target.isEmpty() || target == emailNormalizzata(emailUtente))
        return false;
    for (const QString &c : collegati) {
        if (emailNormalizzata(c) == target)
            return true;
    }
    return false;
}

QCoro::Task<bool> confermaSeCrossAccount(QWidget *context, QString emailDestinatario) {
    QPointer<QWidget> pagina = context;
    const std::optional<UsersRecord> record = currentUserRecord();
    const QStringList collegati = record ? record->accountCollegati() : QStringList();
    if (!isDestinoCrossAccount(collegati, utenteCorrenteEmail(), emailDestinatario))
        co_return true;

    const QString target = emailDestinatario.trimmed();
    QString aziendaTarget;
    // This read only supplies the company name for the question. If it fails or finds nothing, the
    // user is still asked, with "collegato" in place of the name.
    try {
        QueryOptions options;
        options.queryBuilder = [target](db::Query q) {
            return q.where("email", db::Op::Equal, db::Value(target));
        };
        options.limit = 1;
        QCoro::Task<core::Result<QList<UsersRecord>>> lettura = queryUsersRecordOnce(options);
        const core::Result<QList<UsersRecord>> letti = co_await std::move(lettura);
        if (letti.ok() && !letti.value().isEmpty())
            aziendaTarget = letti.value().first().azienda();
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        aziendaTarget.clear();
    }
    if (!pagina)
        co_return false;
    // The record is read again because it may have changed during the wait.
    const std::optional<UsersRecord> ora = currentUserRecord();
    QCoro::Task<bool> dialogo = mostraDialogCrossAccount(
        pagina, ora ? ora->azienda() : QString(),
        aziendaTarget.isEmpty() ? QStringLiteral("collegato") : aziendaTarget, target);
    co_return co_await std::move(dialogo);
}

QCoro::Task<bool> mostraDialogCrossAccount(QWidget *context, QString aziendaUtente,
                                           QString aziendaDestinatario, QString emailDestinatario) {
    const QString testo = QStringLiteral("Stai operando con l'account ") + aziendaUtente +
                          QStringLiteral(" per una richiesta destinata al tuo account ") +
                          aziendaDestinatario + QStringLiteral(" (") + emailDestinatario +
                          QStringLiteral("). Continuare?");
    QCoro::Task<bool> domanda =
        ui::showConfirm(context, QStringLiteral("Account diverso"), testo,
                        QStringLiteral("Continua"), QStringLiteral("Annulla"));
    co_return co_await std::move(domanda);
}

} // namespace orv
