/*
 * Shows one absence in a sheet: its documents can be opened, added and removed, and the personnel
 * role can also change its kind and dates. The header is built once, while the body is thrown away
 * and rebuilt by `ridisegna` from the members, so a change shows only after a redraw. Upload,
 * removal and saving share `m_occupato`: each raises it, redraws, awaits the server, checks that
 * the sheet still exists, lowers it and reports. A successful upload or removal reloads the
 * documents; a successful save closes the sheet.
 */
#include "time_quadri/sheet_assenza.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/diario_azioni_cf/installa_diario_azioni.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/action_services.h"
#include "custom_code/actions/azioni_hr.h"
#include "platform/core/clock.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/link_opener.h"
#include "platform/storage/file_storage.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "time_utenti/malattia/mostra_sheet_malattia.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace orv {

namespace {

// These strings are both the labels of the drop-down and the values `salva` sends, so rewording
// one changes what the server receives.
const QStringList kTipiGiustificati = {QStringLiteral("Malattia"),
                                       QStringLiteral("Lutto Familiare"),
                                       QStringLiteral("Donazione sangue"),
                                       QStringLiteral("Infortunio sul lavoro"),
                                       QStringLiteral("Permessi elettorali"),
                                       QStringLiteral("Legge 104/92"),
                                       QStringLiteral("Congedo parentale")};

// A step of the upload that failed: its text reaches the journal and the banner.
class PassoFallito : public std::runtime_error {
public:
    explicit PassoFallito(const QString &testo)
        : std::runtime_error(testo.toStdString()) {}
};

// Picks the text to show for a refused call: the first non-empty of "motivo" and "error", else the
// fallback. An empty "motivo" with "error" set to "Scaduto" gives "Scaduto".
QString motivoORifiuto(const ResultMap &esito, const QString &altrimenti) {
    for (const char *chiave : {"motivo", "error"}) {
        const QString testo = esito.value(QString::fromLatin1(chiave)).toString();
        if (!testo.isEmpty())
            return testo;
    }
    return altrimenti;
}

FFButtonWidget *bottonePieno(const QString &testo, const FFIcon &icona, AsyncAction azione,
                             QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.width = kInfiniteWidth;
    o.height = 44;
    o.color = tema->tealPrimaryV2();
    o.borderRadius = CornerRadii::all(10);
    o.textStyle = tema->titleSmall().override({.color = Qt::white});
    return new FFButtonWidget(testo, std::move(azione), o, icona, parent);
}

} // namespace

// The row is moved into `m_riga` first and the editable copies are then read from the member, not
// from the emptied parameter. Members are initialised in declaration order, so `m_riga` must stay
// declared before `m_tipo`, `m_inizio` and `m_fine`.
SheetAssenza::SheetAssenza(RigaAssenza riga, QString azienda, QWidget *parent)
    : RiquadroNav(parent)
    , m_riga(std::move(riga))
    , m_azienda(std::move(azienda))
    , m_tipo(m_riga.tipo)
    , m_inizio(m_riga.inizio)
    , m_fine(m_riga.fine) {
    setObjectName(QStringLiteral("sheet_assenza"));
    preparaPannelloFoglio(this);
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 20);
    col->setSpacing(8);
    // The header shows the row as loaded, not the values being edited.
    auto *testa = new QHBoxLayout();
    testa->addWidget(
        testoConStile(m_riga.nome.isEmpty() ? QStringLiteral("(senza nome)") : m_riga.nome,
                      tema->titleMedium().override({.fontWeight = 700}), this),
        1);
    testa->addWidget(bottoneChiudiFoglio(this));
    col->addLayout(testa);
    QLabel *sotto = testoConStile(m_riga.tipo + QStringLiteral(" · ") +
                                      periodoBreve(m_riga.inizio, m_riga.fine),
                                  tema->bodyMedium(), this);
    sotto->setObjectName(QStringLiteral("tipo_periodo"));
    col->addWidget(sotto);
    if (!m_riga.protocollo.isEmpty())
        col->addWidget(testoConStile(QStringLiteral("Protocollo ") + m_riga.protocollo,
                                     tema->bodySmall().override({.color = tema->secondaryText()}),
                                     this));
    // A slot of its own for the body, so that a rebuilt body lands in the same place below the
    // header.
    m_posto = new QVBoxLayout();
    col->addLayout(m_posto);
    ridisegna();
    // Not awaited: the sheet shows at once and the load redraws it when it ends. Dropping the task
    // does not stop the coroutine, which guards itself against the sheet closing first.
    static_cast<void>(caricaDocumenti());
}

// The personnel role may attach at once. The employee can do so only after `caricaDocumenti` has
// found the owner's uid, because until then `m_uidDipendente` is empty and the comparison is not
// reached.
bool SheetAssenza::puoAllegare() const {
    return haMansionePersonaleCorrente() ||
           (m_uidDipendente && *m_uidDipendente == currentUserUid());
}

void SheetAssenza::ridisegna() {
    if (m_corpo) {
        // A redraw is often started by a button inside this very body. Deleting the body right
        // away would destroy that button while its click is still being handled, so it is hidden
        // now and deleted from the event loop.
        m_corpo->hide();
        m_corpo->deleteLater();
    }
    const auto tema = TesselFlowTheme::of(this);
    m_corpo = new QWidget(this);
    auto *col = new QVBoxLayout(m_corpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The outcome is kept in a member, so it survives redraws until an edit clears it or another
    // outcome replaces it. That is how "Documento allegato" stays visible through the reload that
    // follows it.
    if (m_esitoTesto) {
        auto *banner = new QHBoxLayout();
        const QColor colore = m_esitoPositivo ? tema->success() : tema->error();
        banner->addWidget(iconaWidget(FFIcon{m_esitoPositivo ? QStringLiteral("check_circle")
                                                             : QStringLiteral("error_outline"),
                                             20, colore},
                                      m_corpo));
        QLabel *testo =
            testoConStile(*m_esitoTesto, tema->bodyMedium().override({.color = colore}), m_corpo);
        testo->setObjectName(QStringLiteral("esito_assenza"));
        testo->setWordWrap(true);
        banner->addWidget(testo, 1);
        col->addLayout(banner);
    }
    col->addWidget(sezioneDocumenti(m_corpo));
    if (haMansionePersonaleCorrente())
        col->addWidget(sezioneModifica(m_corpo));
    m_posto->addWidget(m_corpo);
}

// Builds one of three states: a bar while the first load runs, a line of text for an empty list,
// or a row per document. Buttons made here take their enabled state from `m_occupato` at this
// moment, so changing the flag needs a redraw to take effect.
QWidget *SheetAssenza::sezioneDocumenti(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    col->addWidget(testoConStile(
        QStringLiteral("Documenti"),
        tema->titleSmall().override({.color = tema->primaryText(), .fontWeight = 700}), w));
    QPointer<SheetAssenza> self(this);
    if (!m_documentiCaricati) {
        auto *barra = new QProgressBar(w);
        barra->setObjectName(QStringLiteral("caricamento_documenti"));
        // An equal minimum and maximum turn the bar into a busy indicator with no percentage.
        barra->setRange(0, 0);
        barra->setTextVisible(false);
        barra->setFixedHeight(4);
        col->addWidget(barra);
    } else if (m_documenti.isEmpty()) {
        QLabel *nessuno =
            testoConStile(QStringLiteral("Nessun documento allegato"),
                          tema->bodyMedium().override({.color = tema->secondaryText()}), w);
        nessuno->setObjectName(QStringLiteral("nessun_documento"));
        col->addWidget(nessuno);
    }
    for (qsizetype i = 0; m_documentiCaricati && i < m_documenti.size(); ++i) {
        // A copy, because the row's handlers keep the record while a reload may replace
        // `m_documenti`.
        const DocumentiRecord doc = m_documenti.at(i);
        auto *riga = new AreaCliccabile(
            [doc, foglio = QPointer<QWidget>(w)]() -> QCoro::Task<void> {
                const std::shared_ptr<desktop::LinkOpener> apri = linkOpener();
                if (doc.fileUrl().isEmpty() || !apri)
                    co_return;
                const QUrl indirizzo(doc.fileUrl());
                // The address comes from the record, so it is checked before it reaches the
                // desktop's opener. One that is refused is logged, and the user sees only a
                // general message.
                if (!indirizzoDellArchivio(indirizzo)) {
                    qWarning("Documento non aperto: indirizzo non dell'archivio: %s",
                             qUtf8Printable(indirizzo.toString()));
                    if (foglio)
                        ui::showMessage(foglio, QStringLiteral("Documento non disponibile"));
                    co_return;
                }
                const core::Status aperto = co_await apri->openLink(indirizzo);
                if (!aperto.ok())
                    qWarning("Documento non aperto: %s", qUtf8Printable(aperto.error().message));
            },
            w);
        riga->setObjectName(QStringLiteral("documento_") + QString::number(i));
        auto *h = new QHBoxLayout(riga);
        h->setContentsMargins(0, 4, 0, 4);
        h->addWidget(
            iconaWidget(FFIcon{QStringLiteral("description"), 22, tema->grayTextV2()}, riga));
        auto *testi = new QVBoxLayout();
        testi->setSpacing(0);
        QLabel *titolo = testoConStile(doc.titolo().isEmpty() ? doc.fileName() : doc.titolo(),
                                       tema->bodyMedium(), riga);
        titolo->setObjectName(QStringLiteral("titolo_documento"));
        testi->addWidget(titolo);
        // A subcategory with no label of its own is shown as stored.
        testi->addWidget(testoConStile(
            etichettaSottocategoriaAssenza(doc.sottocategoria()).value_or(doc.sottocategoria()),
            tema->bodySmall().override({.color = tema->secondaryText()}), riga));
        h->addLayout(testi, 1);
        if (haMansionePersonaleCorrente()) {
            TesselFlowIconButton::Settings s;
            s.icon = FFIcon{QStringLiteral("delete"), 20, tema->error()};
            s.buttonSize = 36;
            auto *elimina = new TesselFlowIconButton(
                s,
                [self, doc]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->rimuovi(doc);
                },
                riga);
            elimina->setObjectName(QStringLiteral("elimina_documento_") + QString::number(i));
            elimina->setToolTip(QStringLiteral("Elimina documento"));
            elimina->setEnabled(!m_occupato);
            h->addWidget(elimina);
        }
        col->addWidget(riga);
    }
    if (puoAllegare()) {
        FFButtonWidget *aggiungi = bottonePieno(
            QStringLiteral("Aggiungi documento"), FFIcon{QStringLiteral("upload"), 20, Qt::white},
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->allega();
            },
            w);
        aggiungi->setObjectName(QStringLiteral("aggiungi_documento"));
        aggiungi->setEnabled(!m_occupato);
        col->addWidget(aggiungi);
    }
    return w;
}

// The controls write to `m_tipo`, `m_inizio` and `m_fine` and leave `m_riga` alone. Nothing
// reaches the server until `salva`, so closing the sheet drops the edits.
QWidget *SheetAssenza::sezioneModifica(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    col->addWidget(testoConStile(
        QStringLiteral("Modifica"),
        tema->titleSmall().override({.color = tema->primaryText(), .fontWeight = 700}), w));
    QPointer<SheetAssenza> self(this);
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Tipo");
    stile.height = 44;
    stile.elevation = 0;
    stile.borderWidth = 1;
    stile.borderColor = tema->grayBottoni();
    stile.textStyle = tema->bodyMedium();
    stile.disabled = m_occupato;
    // An older kind is kept for saving but not shown as a choice.
    FormFieldController<QString> *scelta = &m_tipo;
    auto *tipo = TesselFlowDropDown<QString>::single(
        scelta, kTipiGiustificati, std::nullopt,
        [self](const std::optional<QString> &) {
            if (!self)
                return;
            // An earlier outcome no longer describes the values on screen once one of them
            // changes. The redraw is requested through `m_ridisegnoDopo`, because calling
            // `ridisegna` here would discard the drop-down in the middle of its own callback.
            self->m_esitoTesto.reset();
            self->m_ridisegnoDopo.chiedi();
        },
        stile, w);
    tipo->setObjectName(QStringLiteral("tipo_assenza"));
    tipo->setEnabled(!m_occupato);
    col->addWidget(tipo);
    auto *date = new QHBoxLayout();
    // Capturing by reference is fine for this helper, which is used only before the function
    // returns. The click handler inside it runs later and therefore holds `self` and `inizio` by
    // value.
    const auto bottoneData = [&](bool inizio) {
        FFButtonOptions o;
        o.width = kInfiniteWidth;
        o.height = 40;
        o.color = tema->whiteBgV2();
        o.borderRadius = CornerRadii::all(8);
        o.borderSide = BorderSide{tema->grayBottoni(), 1};
        o.textStyle = tema->bodyMedium();
        // The day shown is the one in Rome, not in UTC: a start stored as 30 June 2024 22:00 UTC
        // reads "Dal 01/07/2024".
        const QDateTime valore = inizio ? m_inizio : m_fine;
        auto *b =
            new FFButtonWidget((inizio ? QStringLiteral("Dal ") : QStringLiteral("Al ")) +
                                   core::romeDate(valore).toString(QStringLiteral("dd/MM/yyyy")),
                               [self, inizio]() -> QCoro::Task<void> {
                                   if (self)
                                       co_await self->scegliData(inizio);
                               },
                               o, {}, w);
        b->setObjectName(inizio ? QStringLiteral("data_dal") : QStringLiteral("data_al"));
        b->setEnabled(!m_occupato);
        return b;
    };
    date->addWidget(bottoneData(true));
    date->addWidget(bottoneData(false));
    col->addLayout(date);
    FFButtonWidget *salva = bottonePieno(
        QStringLiteral("Salva"), {},
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        w);
    salva->setObjectName(QStringLiteral("salva_assenza"));
    // Each redraw creates a new save button, so the sheet's main button has to be set again each
    // time.
    ui::setMainButton(this, salva);
    // Rebuilt while the sheet is busy: the progress indicator takes the label's place.
    salva->setBusy(m_occupato);
    salva->setEnabled(!m_occupato);
    col->addWidget(salva);
    return w;
}

void SheetAssenza::mostraEsito(const QString &testo, bool buono) {
    // Both fields must be set before the redraw that reads them. For the same reason callers lower
    // `m_occupato` before calling this, or the rebuilt buttons would stay disabled.
    m_esitoTesto = testo;
    m_esitoPositivo = buono;
    ridisegna();
}

// Reads the documents, then the user record of the absence's employee, whose id `allega` needs for
// the storage path. The sheet may close during either read, so `self` is checked after each one
// before a member is touched.
QCoro::Task<void> SheetAssenza::caricaDocumenti() {
    QPointer<SheetAssenza> self(this);
    const QString assenza = m_riga.id.value_or(QString());
    const QString azienda = m_azienda;
    const bool hr = haMansionePersonaleCorrente();
    const QString uid = currentUserUid();
    QueryOptions documenti;
    documenti.queryBuilder = [assenza, azienda, hr, uid](db::Query q) {
        q = q.where(QStringLiteral("assenzaId"), db::Op::Equal, assenza);
        // The personnel role reads the absence's documents across the company; anyone else reads
        // only those filed under their own uid.
        return hr ? q.where(QStringLiteral("azienda"), db::Op::Equal, azienda)
                  : q.where(QStringLiteral("userId"), db::Op::Equal, uid);
    };
    const auto letti = co_await queryDocumentiRecordOnce(documenti);
    if (!self)
        co_return;
    std::optional<QString> proprietario;
    bool riuscito = letti.ok();
    // Employee 0 is nobody in particular: no owner is looked up for it.
    if (riuscito && m_riga.idUtente > 0) {
        const qint64 numero = m_riga.idUtente;
        QueryOptions utenti;
        utenti.queryBuilder = [azienda, numero](db::Query q) {
            return q.where(QStringLiteral("azienda"), db::Op::Equal, azienda)
                .where(QStringLiteral("numeroID"), db::Op::Equal, numero);
        };
        utenti.singleRecord = true;
        const auto trovati = co_await queryUsersRecordOnce(utenti);
        if (!self)
            co_return;
        riuscito = trovati.ok();
        // With no matching user the read still counts as successful and the owner stays empty.
        // `allega` then stops with its "not found" message.
        if (riuscito && !trovati.value().isEmpty())
            proprietario = trovati.value().first().reference().id();
    }
    if (riuscito) {
        // List and owner are replaced together, and only when the reads succeeded. A failed reload
        // therefore leaves the earlier documents and owner in place.
        m_documenti = letti.value();
        m_uidDipendente = proprietario;
    }
    // Set after a failure too, otherwise the progress bar would run forever.
    m_documentiCaricati = true;
    ridisegna();
}

// Picks a file, stores it, then asks the server to link it to the absence. Storing and linking
// form one journalled step, and a stored file whose linking fails is removed again.
QCoro::Task<void> SheetAssenza::allega() {
    QPointer<SheetAssenza> self(this);
    if (!m_uidDipendente) {
        mostraEsito(QStringLiteral("Dipendente non trovato in anagrafica"));
        co_return;
    }
    // Held as shared pointers for the whole coroutine: `archivio` is still needed for the
    // clean-up, even if the sheet closes meanwhile.
    const std::shared_ptr<desktop::FilePicker> picker = filePicker();
    const std::shared_ptr<storage::FileStorage> archivio = fileStorage();
    if (!picker || !archivio) {
        mostraEsito(QStringLiteral("Caricamento fallito: unavailable"));
        co_return;
    }
    desktop::PickOptions opzioni;
    opzioni.extensions = kEstensioniDocumentoAssenza;
    opzioni.parent = window();
    const core::Result<QList<desktop::PickedFile>> scelti =
        co_await picker->pickFiles(std::move(opzioni));
    if (!self)
        co_return;
    if (!scelti.ok()) {
        mostraEsito(QStringLiteral("Caricamento fallito: ") + scelti.error().message);
        co_return;
    }
    // An empty choice is no error, so the sheet stays as it was, with no message.
    if (scelti.value().isEmpty())
        co_return;
    const desktop::PickedFile file = scelti.value().first();
    if (file.bytes.isEmpty()) {
        mostraEsito(QStringLiteral("File non leggibile, riprova"));
        co_return;
    }
    m_occupato = true;
    ridisegna();
    const QString nome = nomeFileSicuro(file.name);
    // Company "A", uid "u1", name "cert.pdf" and clock 1700000000000 give
    // "assenze/A/u1/1700000000000_cert.pdf". The milliseconds keep later uploads of a file with
    // the same name on separate paths.
    const QString percorso = QStringLiteral("assenze/") + m_azienda + QLatin1Char('/') +
                             *m_uidDipendente + QLatin1Char('/') +
                             QString::number(core::clock().now().toMSecsSinceEpoch()) +
                             QLatin1Char('_') + nome;
    const std::optional<QString> assenza = m_riga.id;
    // Shared, because the step is moved into the journal call while this coroutine must still read
    // the flag afterwards.
    auto caricato = std::make_shared<bool>(false);
    // The step captures values and never the sheet, so it can finish after the sheet has closed.
    std::function<QCoro::Task<ResultMap>()> passo = [archivio, percorso, file, nome, assenza,
                                                     caricato]() -> QCoro::Task<ResultMap> {
        const QString tipo = storage::contentTypeFor(nome);
        const core::Result<QUrl> url = co_await archivio->upload(percorso, file.bytes, tipo);
        // The step can only return a server answer, so a storage failure leaves as an exception.
        // It is thrown before the flag is raised, since there is then no stored file to remove.
        if (!url.ok())
            throw PassoFallito(url.error().message);
        *caricato = true;
        const QString indirizzo = url.value().toString();
        co_return co_await chiamaAllegaDocumentoAssenza(assenza, indirizzo, nome);
    };
    // Arguments are named before the co_await: g++ 12 mishandles temporaries there.
    const QString azione = QStringLiteral("upload_documento");
    const QVariantMap dettagli{{QStringLiteral("contesto"), QStringLiteral("assenza")}};
    // A refused call comes back as a map rather than an exception, so the journal is given a
    // function that reads the outcome from it.
    const std::function<std::optional<QString>(const ResultMap &)> giudice =
        [](const ResultMap &r) { return esitoDaMappaCF(r); };
    // Empty after the call means that the step threw, and `errore` then holds the text. A refusal
    // by the server fills it with an unsuccessful answer instead.
    std::optional<ResultMap> esito;
    QString errore;
    try {
        esito =
            co_await DiarioAzioni::registra<ResultMap>(azione, std::move(passo), dettagli, giudice);
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    // Whatever went wrong after the file was stored removes it again.
    if ((!esito || !esito->isSuccess()) && *caricato) {
        // Runs before the check on `self`, so closing the sheet does not leave the file behind. If
        // the upload itself failed, `*caricato` is false and this is skipped; if the server
        // refused the link, it is true and the file goes. The result of the removal is ignored, so
        // the banner reports the original failure.
        const core::Status rimosso = co_await archivio->remove(percorso);
        static_cast<void>(rimosso);
    }
    if (!self)
        co_return;
    m_occupato = false;
    if (!esito) {
        mostraEsito(QStringLiteral("Caricamento fallito: ") + errore);
    } else if (esito->isSuccess()) {
        mostraEsito(QStringLiteral("Documento allegato"), true);
        co_await caricaDocumenti();
    } else {
        mostraEsito(motivoORifiuto(*esito, QStringLiteral("Errore")));
    }
}

// The record is taken by value, since the coroutine outlives the click and the list it came from
// can be replaced meanwhile.
QCoro::Task<void> SheetAssenza::rimuovi(DocumentiRecord documento) {
    QPointer<SheetAssenza> self(this);
    const QString nome = documento.titolo().isEmpty() ? documento.fileName() : documento.titolo();
    const QString titolo = QStringLiteral("Eliminare il documento?");
    const QString conferma = QStringLiteral("Elimina");
    const QString annulla = QStringLiteral("Annulla");
    const bool elimina = co_await ui::showConfirm(this, titolo, nome, conferma, annulla);
    // Declining leaves the sheet untouched: the busy state begins only after a confirmation.
    if (!self || !elimina)
        co_return;
    m_occupato = true;
    ridisegna();
    const QString id = documento.reference().id();
    const ResultMap esito = co_await chiamaRimuoviDocumentoAssenza(id);
    if (!self)
        co_return;
    m_occupato = false;
    if (esito.isSuccess()) {
        mostraEsito(QStringLiteral("Documento eliminato"), true);
        co_await caricaDocumenti();
    } else {
        mostraEsito(motivoORifiuto(esito, QStringLiteral("Errore")));
    }
}

QCoro::Task<void> SheetAssenza::salva() {
    // A call made while an upload, a removal or another save is running ends here, whatever
    // triggered it.
    if (m_occupato)
        co_return;
    QPointer<SheetAssenza> self(this);
    m_occupato = true;
    ridisegna();
    const std::optional<QString> id = m_riga.id;
    // With nothing selected in the drop-down, the kind the row was loaded with is sent.
    const QString tipo = m_tipo.value().value_or(m_riga.tipo);
    const QDateTime inizio = m_inizio;
    const QDateTime fine = m_fine;
    const ResultMap esito = co_await chiamaModificaAssenzaHR(id, tipo, inizio, fine);
    if (!self)
        co_return;
    m_occupato = false;
    if (esito.isSuccess()) {
        // The window is fetched before the sheet closes, because the message needs a widget that
        // outlives it.
        QWidget *finestra = window();
        chiudiFoglio(this);
        ui::showMessage(finestra, QStringLiteral("Assenza aggiornata"));
        co_return;
    }
    // The sheet stays open with the edited values, so the user can correct them and try again.
    mostraEsito(motivoORifiuto(esito, QStringLiteral("Modifica rifiutata")));
}

// Changes one end of the period in memory: `inizio` true picks the start, false the end.
// Cancelling the picker changes nothing.
QCoro::Task<void> SheetAssenza::scegliData(bool inizio) {
    QPointer<SheetAssenza> self(this);
    const auto tema = TesselFlowTheme::of(this);
    const ui::DatePickerLook look = wrapInMaterialDatePickerTheme(
        this, tema->headlineLarge().override({.fontSize = 32, .fontWeight = 600}));
    const QDate attuale = core::romeDate(inizio ? m_inizio : m_fine);
    const QDate primo(2020, 1, 1);
    const QDate ultimo(2100, 1, 1);
    const std::optional<QDate> scelto =
        co_await ui::showDatePicker(this, attuale, primo, ultimo, look);
    if (!self || !scelto)
        co_return;
    // The time of day of the stored value stays.
    QDateTime &valore = inizio ? m_inizio : m_fine;
    // The time is read in Rome before being joined to the new day. A value of 3 May 07:30 UTC is
    // 09:30 in Rome, so picking 10 May gives 10 May 09:30 Rome time; taking 07:30 directly would
    // shift it by two hours.
    valore =
        QDateTime(*scelto, valore.toTimeZone(core::romeTimeZone()).time(), core::romeTimeZone());
    m_esitoTesto.reset();
    ridisegna();
}

// The sheet is created without a parent and handed to `mostraSheetMalattia`, which presents it;
// this task ends when that call does. Row and company are taken by value so that they can be moved
// into the sheet.
QCoro::Task<void> mostraSheetAssenza(QWidget *context, QString azienda, RigaAssenza riga) {
    QWidget *foglio = new SheetAssenza(std::move(riga), std::move(azienda));
    co_await mostraSheetMalattia(context, foglio);
}

} // namespace orv
