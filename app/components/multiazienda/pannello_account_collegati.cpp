/*
 * Shows the accounts linked to one user's e-mail and lets them be linked or unlinked. A live query
 * on that user's record feeds the list, and each value rebuilds the rows, which then read their
 * companies one by one. The buttons start coroutines that run the action and report its outcome;
 * the rows change only when the live query delivers. Linking first opens a dialog that loads the
 * selectable accounts once and filters them in memory as the user types. Since a widget can go
 * away during a wait, the coroutines check a guarded pointer before touching it again.
 */
#include "components/multiazienda/pannello_account_collegati.h"

#include "backend/backend.h"
#include "components/elenco_aziende/aziende_in_query.h"
#include "components/multiazienda/account_collegati.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/azioni_hr.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/ui/overlay.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace orv {

namespace {

constexpr int kMassimoRisultati = 15;

// Serves both the rows' single reads and the panel's live query. The e-mail is compared as given,
// so callers trim it first.
QueryOptions utentePerEmail(const QString &email) {
    QueryOptions options;
    options.queryBuilder = [email](db::Query q) {
        return q.where("email", db::Op::Equal, db::Value(email));
    };
    options.limit = 1;
    options.singleRecord = true;
    return options;
}

QIcon icona(const QString &nome) {
    return QIcon(iconPixmap(nome, 18, QColor(0x14, 0x18, 0x1B)));
}

// A slot's coroutine: a failure is printed and the widget stays usable.
void avvia(QCoro::Task<> task) {
    // A QCoro task starts at once and carries on after its handle is dropped, so nothing has to
    // keep it.
    static_cast<void>(std::move(task));
}

} // namespace

RigaAccountCollegato::RigaAccountCollegato(QString email, QWidget *parent)
    : QWidget(parent)
    , m_email(std::move(email)) {
    setObjectName(QStringLiteral("riga_account_collegato"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    // The dots stand for the company until it is read, and they remain if the read fails or finds
    // no record.
    m_etichetta = new QLabel(m_email + QStringLiteral(" — …"), this);
    m_etichetta->setTextFormat(Qt::PlainText);
    layout->addWidget(m_etichetta);
    avvia(leggiAzienda());
}

QString RigaAccountCollegato::testo() const {
    return m_etichetta->text();
}

QCoro::Task<> RigaAccountCollegato::leggiAzienda() {
    // A rebuild of the panel can delete this row while the read is pending, so the coroutine keeps
    // a guarded pointer and its own copy of the e-mail.
    QPointer<RigaAccountCollegato> self = this;
    const QString email = m_email;
    try {
        QCoro::Task<core::Result<QList<UsersRecord>>> lettura =
            queryUsersRecordOnce(utentePerEmail(email.trimmed()));
        const core::Result<QList<UsersRecord>> letti = co_await std::move(lettura);
        if (!self || !letti.ok() || letti.value().isEmpty())
            co_return;
        self->m_etichetta->setText(email + QStringLiteral(" — ") + letti.value().first().azienda());
    } catch (const std::exception &e) {
        qWarning("Multiazienda: azienda non letta: %s", e.what());
    }
}

PannelloAccountCollegati::PannelloAccountCollegati(QString email, QWidget *parent)
    : QWidget(parent)
    , m_email(std::move(email)) {
    setObjectName(QStringLiteral("pannello_account_collegati"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *titolo = new QLabel(QStringLiteral("Multiazienda"), this);
    titolo->setTextFormat(Qt::PlainText);
    titolo->setObjectName(QStringLiteral("titolo_multiazienda"));
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    layout->addWidget(titolo);

    auto *righe = new QWidget(this);
    m_righe = new QVBoxLayout(righe);
    m_righe->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(righe);

    auto *pulsanti = new QHBoxLayout();
    pulsanti->setSpacing(8);
    m_collega =
        new QPushButton(icona(QStringLiteral("link")), QStringLiteral("Collega account"), this);
    m_collega->setObjectName(QStringLiteral("collega_account"));
    m_scollega = new QPushButton(icona(QStringLiteral("cancel")),
                                 QStringLiteral("Scollega dal gruppo"), this);
    m_scollega->setObjectName(QStringLiteral("scollega_gruppo"));
    m_scollega->setToolTip(
        ui::plainToolTip(QStringLiteral("Scollega ") + m_email + QStringLiteral(" dal gruppo")));
    pulsanti->addWidget(m_collega);
    pulsanti->addWidget(m_scollega);
    pulsanti->addStretch();
    layout->addLayout(pulsanti);

    connect(m_collega, &QPushButton::clicked, this, [this] {
        if (!m_occupato)
            avvia(chiediEmailECollega());
    });
    connect(m_scollega, &QPushButton::clicked, this, [this] {
        // Unlinking concerns the panel's own account alone, so no second e-mail is passed.
        if (!m_occupato)
            avvia(esegui(QStringLiteral("scollega"), std::nullopt));
    });

    const QString trovata = m_email.trimmed();
    // With a blank e-mail there is nothing to listen to, and the panel stays on its empty message.
    // The callbacks capture the bare this, so the subscription is a member and must not outlive
    // the panel.
    if (!trovata.isEmpty()) {
        m_ascolto = queryUsersRecord(utentePerEmail(trovata))
                        .subscribe(
                            [this](const QList<UsersRecord> &utenti) {
                                m_letturaFallita = false;
                                m_collegati = utenti.isEmpty() ? QStringList()
                                                               : utenti.first().accountCollegati();
                                ricostruisci();
                            },
                            [this](const core::StreamError &) {
                                // Never read: not "none linked" but the read failure.
                                if (!m_collegati.isEmpty())
                                    return;
                                // An error that arrives while accounts are listed returns above
                                // and leaves them on screen.
                                m_letturaFallita = true;
                                ricostruisci();
                            });
    }
    // Draws the panel without waiting for the first value from the query.
    ricostruisci();
}

PannelloAccountCollegati::~PannelloAccountCollegati() = default;

void PannelloAccountCollegati::ricostruisci() {
    // An item taken from a layout belongs to the caller, so it is deleted here. Its widget goes
    // later, through the event loop, and any row still reading its company then finds its guarded
    // pointer null.
    while (QLayoutItem *item = m_righe->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The failure flag is set only while the list is empty and cleared by the next value, so the
    // error text and account rows never appear together.
    if (m_letturaFallita) {
        auto *errore = new QLabel(ErroreLettura::testoStandard());
        errore->setObjectName(QStringLiteral("errore_lettura_testo"));
        errore->setWordWrap(true);
        m_righe->addWidget(errore);
    } else if (m_collegati.isEmpty()) {
        auto *vuoto = new QLabel(QStringLiteral("Nessun account collegato"));
        vuoto->setTextFormat(Qt::PlainText);
        vuoto->setObjectName(QStringLiteral("nessun_account_collegato"));
        m_righe->addWidget(vuoto);
    }
    // The rows are created without a parent; adding them to the layout gives them one. Each new
    // row starts its own read, so a list of three accounts costs three queries at every rebuild.
    for (const QString &email : m_collegati)
        m_righe->addWidget(new RigaAccountCollegato(email));
    aggiornaPulsanti();
}

void PannelloAccountCollegati::aggiornaPulsanti() {
    m_scollega->setVisible(!m_collegati.isEmpty());
    m_collega->setEnabled(!m_occupato);
    m_scollega->setEnabled(!m_occupato);
}

QCoro::Task<> PannelloAccountCollegati::chiediEmailECollega() {
    QPointer<PannelloAccountCollegati> self = this;
    try {
        QCoro::Task<std::optional<QString>> dialogo =
            chiediEmailDaCollegare(this, m_email, m_collegati);
        const std::optional<QString> scelta = co_await std::move(dialogo);
        // No value means the dialog was closed without a choice, and an empty e-mail is treated
        // the same way.
        if (!self || !scelta || scelta->isEmpty())
            co_return;
        QCoro::Task<> azione = self->esegui(QStringLiteral("collega"), scelta);
        co_await std::move(azione);
    } catch (const std::exception &e) {
        qWarning("Multiazienda: collegamento interrotto: %s", e.what());
    }
}

QCoro::Task<> PannelloAccountCollegati::esegui(QString azione, std::optional<QString> emailAltro) {
    QPointer<PannelloAccountCollegati> self = this;
    // This runs before the first suspension, because the task starts at once, so a second click
    // already finds the flag set.
    m_occupato = true;
    aggiornaPulsanti();
    ResultMap esito;
    try {
        QCoro::Task<ResultMap> chiamata = chiamaCollegaAccountUtente(azione, m_email, emailAltro);
        esito = co_await std::move(chiamata);
    } catch (const std::exception &e) {
        // An exception is turned into a result map with a false success and an error text, so
        // failures share the path below, which also releases the buttons.
        esito = ResultMap{{QStringLiteral("success"), false},
                          {QStringLiteral("error"), QString::fromUtf8(e.what())}};
    }
    if (!self)
        co_return;
    self->m_occupato = false;
    self->aggiornaPulsanti();
    // Only the outcome is shown here; the rows are left to the live query on the record.
    mostraEsitoCF(self, esito,
                  azione == QStringLiteral("collega") ? QStringLiteral("Account collegato")
                                                      : QStringLiteral("Account scollegato"),
                  QStringLiteral("Errore: {error}"));
}

// Filters the loaded accounts in memory, without a query. The search text is trimmed and
// lower-cased before its length is checked, so " A " counts as one character and gives no results.
QList<UsersRecord> risultatiCollegaAccount(const QList<UsersRecord> &tutti, const QString &ricerca,
                                           const QString &emailPannello,
                                           const QStringList &collegati) {
    QList<UsersRecord> out;
    const QString q = emailNormalizzata(ricerca);
    if (q.size() < 2)
        return out;
    const QString pannello = emailNormalizzata(emailPannello);
    QStringList gia;
    for (const QString &c : collegati)
        gia << emailNormalizzata(c);
    for (const UsersRecord &u : tutti) {
        const QString email = emailNormalizzata(u.email());
        // Leaves out accounts without an e-mail, which is what the link is made by, then the
        // panel's own account and those already linked.
        if (email.isEmpty() || email == pannello || gia.contains(email))
            continue;
        const QString nome = emailNormalizzata(u.name());
        const QString cognome = emailNormalizzata(u.surname());
        // The joined name lets a search run across the space: "rio ro" finds Mario Rossi, although
        // neither the name nor the surname contains it. The e-mail normaliser is used here simply
        // to trim and lower-case.
        const QString completo = emailNormalizzata(u.name() + QLatin1Char(' ') + u.surname());
        if (nome.contains(q) || cognome.contains(q) || completo.contains(q) || email.contains(q) ||
            emailNormalizzata(u.azienda()).contains(q)) {
            out << u;
            // Stops at the limit, so the accounts that come first in the loaded order are the ones
            // shown.
            if (out.size() == kMassimoRisultati)
                break;
        }
    }
    return out;
}

DialogCollegaAccount::DialogCollegaAccount(QString emailPannello, QStringList collegati,
                                           QWidget *parent)
    : QWidget(parent)
    , m_emailPannello(std::move(emailPannello))
    , m_collegati(std::move(collegati)) {
    setObjectName(QStringLiteral("dialog_collega_account"));
    setFixedWidth(320);
    auto *layout = new QVBoxLayout(this);
    auto *titolo = new QLabel(QStringLiteral("Collega account"), this);
    titolo->setTextFormat(Qt::PlainText);
    QFont f = titolo->font();
    f.setBold(true);
    titolo->setFont(f);
    layout->addWidget(titolo);

    // The pages are chosen by index in aggiorna(), so the waiting page must be added first, as 0,
    // and the search page second, as 1.
    m_pagine = new QStackedWidget(this);
    auto *attesa = new QWidget();
    attesa->setFixedHeight(48);
    auto *attesaLayout = new QHBoxLayout(attesa);
    auto *spinner = new QProgressBar();
    spinner->setObjectName(QStringLiteral("caricamento_collega"));
    // An empty range makes Qt show a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(24, 24);
    attesaLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_pagine->addWidget(attesa);

    auto *pronto = new QWidget();
    auto *prontoLayout = new QVBoxLayout(pronto);
    prontoLayout->setContentsMargins(0, 0, 0, 0);
    prontoLayout->setSpacing(8);
    m_ricerca = new QLineEdit();
    m_ricerca->setObjectName(QStringLiteral("cerca_collega"));
    m_ricerca->setPlaceholderText(QStringLiteral("Cerca per nome, email o azienda…"));
    prontoLayout->addWidget(m_ricerca);
    // This pane is hidden as a whole while the search is too short; inside it, the label and the
    // list take turns.
    m_riquadro = new QWidget();
    m_riquadro->setObjectName(QStringLiteral("risultati_collega"));
    m_riquadro->setFixedHeight(250);
    auto *riquadroLayout = new QVBoxLayout(m_riquadro);
    riquadroLayout->setContentsMargins(0, 0, 0, 0);
    m_nessuno = new QLabel(QStringLiteral("Nessun utente trovato"));
    m_nessuno->setTextFormat(Qt::PlainText);
    m_nessuno->setObjectName(QStringLiteral("nessun_utente_trovato"));
    m_nessuno->setAlignment(Qt::AlignCenter);
    riquadroLayout->addWidget(m_nessuno);
    m_lista = new QListWidget();
    m_lista->setObjectName(QStringLiteral("lista_collega"));
    riquadroLayout->addWidget(m_lista);
    prontoLayout->addWidget(m_riquadro);
    m_pagine->addWidget(pronto);
    layout->addWidget(m_pagine);

    auto *pulsanti = new QHBoxLayout();
    pulsanti->addStretch();
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("annulla_collega"));
    m_conferma = new QPushButton(QStringLiteral("Collega"), this);
    m_conferma->setObjectName(QStringLiteral("conferma_collega"));
    pulsanti->addWidget(annulla);
    pulsanti->addWidget(m_conferma);
    layout->addLayout(pulsanti);

    connect(annulla, &QPushButton::clicked, this, [this] { ui::closeOverlay(this); });
    // The e-mail handed over on closing becomes the dialog's result in chiediEmailDaCollegare().
    // It is passed as stored in the record, not normalised.
    connect(m_conferma, &QPushButton::clicked, this, [this] {
        if (m_selezionato)
            ui::closeOverlay(this, m_selezionato->email());
    });
    connect(m_ricerca, &QLineEdit::textChanged, this, [this] { aggiorna(); });
    connect(m_lista, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The items carry no record, so the row number is looked up in the same filtered list that
        // filled the widget. This holds only while the widget keeps the order of risultati();
        // sorting its items would select the wrong account.
        const QList<UsersRecord> mostrati = risultati();
        const int riga = m_lista->row(item);
        if (riga >= 0 && riga < mostrati.size())
            m_selezionato = mostrati[riga];
        // Redrawing clears the list and deletes the clicked item, so the item must not be used
        // after this call.
        aggiorna();
    });
    // Shows the waiting page with "Collega" disabled before the load begins.
    aggiorna();
    avvia(carica());
}

QList<UsersRecord> DialogCollegaAccount::risultati() const {
    return risultatiCollegaAccount(m_tutti, m_ricerca->text(), m_emailPannello, m_collegati);
}

QCoro::Task<> DialogCollegaAccount::carica() {
    QPointer<DialogCollegaAccount> self = this;
    try {
        // Only the accounts of the user's companies: the query carries them, so a
        // server can refuse the rest (the platform operator reads every account).
        QCoro::Task<core::Result<std::optional<QStringList>>> perimetro =
            aziendePerimetroCorrente();
        const core::Result<std::optional<QStringList>> aziende = co_await std::move(perimetro);
        if (!self || !aziende.ok())
            co_return; // the spinner stays; "Annulla" still closes
        QList<UsersRecord> tutti;
        if (!aziende.value()) {
            QCoro::Task<core::Result<QList<UsersRecord>>> lettura = queryUsersRecordOnce();
            const core::Result<QList<UsersRecord>> letti = co_await std::move(lettura);
            if (!self || !letti.ok())
                co_return;
            tutti = letti.value();
        } else {
            // One query per group of companies, each awaited before the next starts. If one fails,
            // the coroutine ends without handing over what it has gathered so far.
            for (const QStringList &gruppo : gruppiAziendePerQuery(*aziende.value())) {
                db::Array nomi;
                for (const QString &a : gruppo)
                    nomi << db::Value(a);
                QueryOptions opzioni;
                opzioni.queryBuilder = [nomi](db::Query q) {
                    return q.where(QStringLiteral("azienda"), db::Op::In, db::Value(nomi));
                };
                QCoro::Task<core::Result<QList<UsersRecord>>> lettura =
                    queryUsersRecordOnce(opzioni);
                const core::Result<QList<UsersRecord>> letti = co_await std::move(lettura);
                if (!self || !letti.ok())
                    co_return;
                tutti += letti.value();
            }
        }
        // The accounts reach the dialog only once every read has succeeded, so the search never
        // runs on a partial list. The flag has to change before aggiorna(), which picks the page
        // from it.
        self->m_tutti = tutti;
        self->m_caricamento = false;
        self->aggiorna();
        self->m_ricerca->setFocus();
    } catch (const std::exception &e) {
        qWarning("Multiazienda: utenti non letti: %s", e.what());
    }
}

// Redraws the dialog from its state after the load, at each change of the search text and at each
// click on a result. The chosen account is kept when the text changes, so "Collega" stays enabled
// even if that account is no longer among the results.
void DialogCollegaAccount::aggiorna() {
    m_pagine->setCurrentIndex(m_caricamento ? 0 : 1);
    m_conferma->setEnabled(m_selezionato.has_value());
    // The same minimum of two characters as in risultatiCollegaAccount(), so "Nessun utente
    // trovato" appears only when a search was really made.
    const bool cerca = emailNormalizzata(m_ricerca->text()).size() >= 2;
    m_riquadro->setVisible(cerca);
    m_lista->clear();
    if (!cerca)
        return;
    const QList<UsersRecord> mostrati = risultati();
    m_nessuno->setVisible(mostrati.isEmpty());
    m_lista->setVisible(!mostrati.isEmpty());
    // The items are rebuilt each time, so the chosen one is recognised by its normalised e-mail
    // and highlighted again.
    const QString scelto = m_selezionato ? emailNormalizzata(m_selezionato->email()) : QString();
    const QColor evidenza = TesselFlowTheme::of(this)->tealLightV2();
    for (const UsersRecord &u : mostrati) {
        auto *item =
            new QListWidgetItem(u.name() + QLatin1Char(' ') + u.surname() + QStringLiteral(" — ") +
                                u.azienda() + QLatin1Char('\n') + u.email());
        if (!scelto.isEmpty() && emailNormalizzata(u.email()) == scelto) {
            item->setBackground(evidenza);
            item->setIcon(icona(QStringLiteral("check")));
            item->setData(Qt::UserRole, true);
        }
        m_lista->addItem(item);
    }
}

// Opens the dialog and turns its closing value into an optional: the chosen e-mail, or no value
// when it closes without one.
QCoro::Task<std::optional<QString>> chiediEmailDaCollegare(QWidget *context, QString emailPannello,
                                                           QStringList collegati) {
    auto *dialogo = new DialogCollegaAccount(std::move(emailPannello), std::move(collegati));
    ui::OverlayOptions options;
    options.maxWidth = 360;
    QCoro::Task<QVariant> mostrato = ui::showDialog(context, dialogo, options);
    const QVariant scelta = co_await std::move(mostrato);
    if (!scelta.isValid())
        co_return std::nullopt;
    co_return scelta.toString();
}

} // namespace orv
