/*
 * Shows one stored document and offers what the current user may do with it. offertaDettaglio()
 * settles the offer when the dialog is built, and ridisegna() draws the rows and the buttons it
 * allows. Opening, downloading and sharing get an address through _link(); the last two also fetch
 * the content through _byteDelFile(). m_azioneFile names the file action under way and m_occupato
 * marks a replacement or deletion; both are read while drawing, so a change to either needs a
 * redraw. Replacement and deletion work on copies of the record, so they can finish after the
 * dialog is closed.
 */
#include "rspp/documenti/popup_dettaglio_documento.h"

#include "backend/firestore.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/diario_azioni/diario_azioni.h"
#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "platform/db/database.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/link_opener.h"
#include "platform/storage/file_storage.h"
#include "rspp/archivista/logica_archivista.h"
#include "rspp/componenti_archivio.h"
#include "rspp/documenti/elimina_documenti.h"
#include "rspp/documenti/file_documento.h"
#include "rspp/documenti/parti_dialoghi.h"
#include "rspp/documenti/popup_modifica_documento.h"
#include "rspp/documenti/regole_documento.h"
#include "rspp/documenti_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/visibilita_documenti.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Opaque green fill of the APRI pill.
constexpr QRgb kVerdeApri = 0xFF2E7D32;
// The frame's 320 less its padding.
constexpr int kLarghezzaContenuto = 292;

QString oTrattino(const QString &v) {
    return v.isEmpty() ? QStringLiteral("—") : v;
}

// An invalid date stands for a missing one and becomes a dash; a valid one is first turned into
// its archive day.
QString giornoDi(const QDateTime &d) {
    return d.isValid() ? testoGiorno(giornoArchivio(d)) : QStringLiteral("—");
}

// At most this many lines of title; the last one ends in "…".
constexpr int kRigheTitolo = 12;
// At most this many lines of a row's value.
constexpr int kRigheValore = 3;
// The smallest size a pill's label shrinks to before it is cut.
constexpr int kTestoPillolaMinimo = 12;

// The theme's body font with size and weight replaced. TestoPillola both measures and draws with
// it, so its widths match what is shown.
QFont fontPopup(QWidget *parent, qreal size, bool grassetto) {
    QFont f = TesselFlowTheme::of(parent)->bodyMedium().toFont();
    f.setPointSizeF(size);
    f.setBold(grassetto);
    return f;
}

// A pill's label on one line: as wide as there is room for, it shrinks a
// point at a time down to 12, then ends in "…".
class TestoPillola : public QLabel {
public:
    TestoPillola(const QString &testo, qreal size, QWidget *parent)
        : QLabel(parent)
        , m_testo(testo)
        , m_size(size) {
        // Shows a label as typed, even if it looks like markup.
        setTextFormat(Qt::PlainText);
        setFont(fontPopup(parent, size, true));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A first fit at the provisional width the widget has before layout; resizeEvent() repeats
        // it with the real one.
        adatta();
    }
    // Measured from the full text at full size, not from what is shown. If it followed the shrunk
    // or cut text, the label would ask for less room each time and never grow back.
    QSize sizeHint() const override {
        const QFontMetrics fm(fontPopup(parentWidget(), m_size, true));
        return {fm.horizontalAdvance(m_testo) + 2, fm.height()};
    }
    // At least the width of "M…" at the smallest size, or the full hint if that is narrower, so a
    // short label is not made to ask for more than it needs.
    QSize minimumSizeHint() const override {
        const QFontMetrics fm(fontPopup(parentWidget(), kTestoPillolaMinimo, true));
        return {std::min(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("M…"))),
                fm.height()};
    }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        adatta();
    }

private:
    // Starts again from m_size each time, so the label grows back when room returns. A 13 point
    // text 130 wide in 120 pixels drops to 12; if it is still 125 wide there, the loop ends and
    // the text is cut.
    void adatta() {
        const int spazio = width();
        qreal size = m_size;
        QFont f = fontPopup(parentWidget(), size, true);
        while (size > kTestoPillolaMinimo && QFontMetrics(f).horizontalAdvance(m_testo) > spazio) {
            // The lower bound matters for fractional sizes: 12.5 goes to 12, not to 11.5.
            size = std::max<qreal>(kTestoPillolaMinimo, size - 1);
            f = fontPopup(parentWidget(), size, true);
        }
        setFont(f);
        // Cuts m_testo, never the text already shown. The size hints ignore the shown text, so
        // setting it during a resize does not change what the layout is asked for.
        setText(QFontMetrics(f).elidedText(m_testo, Qt::ElideRight, spazio));
    }

    QString m_testo;
    qreal m_size;
};

// A pill with an icon and a bold label; taps run `azione` unless it is empty.
RiquadroPopup *bottonePillola(const QString &chiave, const QString &testo, const QString &icona,
                              QColor fondo, QColor colore, bool attesa,
                              std::function<void()> azione, QWidget *parent) {
    auto *b = new RiquadroPopup(fondo, Qt::black, 1.5, RiquadroPopup::kPillola, parent);
    b->setObjectName(chiave);
    b->setFixedHeight(44);
    // An empty action is how a pill is made inactive: no hand cursor and no click, while the look
    // stays the same.
    if (azione) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAzione(std::move(azione));
    }
    auto *h = new QHBoxLayout(b);
    h->setContentsMargins(12, 0, 12, 0);
    h->setSpacing(6);
    // This stretch and the one at the end keep icon and label centred together.
    h->addStretch();
    // While waiting, "…" takes the icon's place and the label stays, so the pill can still be
    // recognised.
    if (attesa) {
        auto *s = testoPopup(QStringLiteral("…"), 14, true, b);
        s->setObjectName(chiave + QStringLiteral("_attesa"));
        h->addWidget(s);
    } else {
        auto *i = new QLabel(b);
        i->setPixmap(iconPixmap(icona, 18, colore));
        h->addWidget(i);
    }
    auto *l = new TestoPillola(testo, 13, b);
    l->setObjectName(chiave + QStringLiteral("_testo"));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colore);
    l->setPalette(p);
    h->addWidget(l);
    h->addStretch();
    return b;
}

} // namespace

// Returns a reference to one shared hook, so outside code can assign it. It is empty until then,
// and offertaDettaglio() leaves the matching button out.
ChiediASibe &chiediASibeDocumento() {
    static ChiediASibe hook;
    return hook;
}

OffertaDettaglio offertaDettaglio(const DocumentiRecord &d) {
    OffertaDettaglio o;
    // Needs both an attached file and the current viewer's right to it, judged by company,
    // category and owner. Opening, downloading and sharing all hang on this one flag.
    o.file = d.haFile() &&
             apreFileDocumento(d.azienda(), d.categoria(), osservatoreCorrente(), d.userId());
    const bool scrive = !soloDatoreCorrente();
    o.modifica = scrive;
    o.elimina = scrive;
    // Replacing also needs an owner: a record with an empty userId can be edited and deleted but
    // not replaced.
    o.sostituisci = scrive && !d.userId().isEmpty();
    // Needs a readable file, a viewer who sees Sibe and an assigned hook.
    o.chiediSibe = o.file && vedeSibeCorrente() && bool(chiediASibeDocumento());
    return o;
}

// The offer is computed from m_documento because the parameter has been moved from by then.
// Members are initialised in declaration order, so m_documento must stay declared before
// m_offerta.
PopupDettaglioDocumento::PopupDettaglioDocumento(DocumentiRecord documento,
                                                 std::optional<QString> nomePersona,
                                                 QWidget *parent)
    : CornicePopup({nuovoPostoPopup(QStringLiteral("posto_dettaglio"))}, 320, false, parent)
    , m_documento(std::move(documento))
    , m_nome(std::move(nomePersona))
    , m_offerta(offertaDettaglio(m_documento)) {
    setObjectName(QStringLiteral("popup_dettaglio_documento"));
    m_posto = findChild<QWidget *>(QStringLiteral("posto_dettaglio"));
    ridisegna();
}

// Sets or, with nullopt, clears the file action under way. The redraw puts "…" on the matching
// pill and decides again which pills can be clicked.
void PopupDettaglioDocumento::impostaAzione(std::optional<QString> azione) {
    m_azioneFile = std::move(azione);
    ridisegna();
}

// Rebuilds everything from the members. It often runs from the handler of a button it removes,
// which is why svuotaPosto() must delete later and not at once.
void PopupDettaglioDocumento::ridisegna() {
    svuotaPosto(m_posto);
    auto *l = static_cast<QVBoxLayout *>(m_posto->layout());
    const DocumentiRecord &d = m_documento;
    auto *righe = new QWidget;
    auto *g = new QVBoxLayout(righe);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(10);
    // A long title scrolls with the rows: kept above them, it could leave the
    // rows no room at all in a frame of the largest height.
    // Wrapped within the dialog's width, never wider: a word longer than a
    // line, or a title past its lines, ends in "…".
    auto *titolo = new TestoRidotto(d.titolo(), fontPopup(this, 16, true), Qt::black, kRigheTitolo,
                                    Qt::AlignHCenter | Qt::AlignTop, righe);
    titolo->setObjectName(QStringLiteral("dettaglio_titolo"));
    g->addWidget(titolo);
    const QColor secondario = TesselFlowTheme::of(this)->secondaryText();
    // Adds one label and value row. The label also gives the object name, so "caricato il" becomes
    // "dettaglio_caricato_il", and the label "file" selects the one-line form; rewording a label
    // changes these too.
    const auto riga = [&](const QString &etichetta, const QString &valore) {
        auto *r = new QWidget(righe);
        auto *h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        auto *e = testoPopup(etichetta, 13, false, r);
        QPalette p = e->palette();
        p.setColor(QPalette::WindowText, secondario);
        e->setPalette(p);
        // One fixed width for all labels lines the values up in a column.
        e->setFixedWidth(100);
        h->addWidget(e, 0, Qt::AlignTop);
        // The file name on one line, the others on a few; cut with "…".
        auto *v = new TestoRidotto(oTrattino(valore), fontPopup(r, 13, true), Qt::black,
                                   etichetta == QLatin1String("file") ? 1 : kRigheValore,
                                   Qt::AlignLeft | Qt::AlignTop, r);
        v->setObjectName(QStringLiteral("dettaglio_") + QString(etichetta).replace(' ', '_'));
        h->addWidget(v, 1);
        g->addWidget(r);
    };
    if (m_nome)
        riga(QStringLiteral("dipendente"), *m_nome);
    riga(QStringLiteral("azienda"), d.azienda());
    riga(QStringLiteral("categoria"), etichettaTipo(QString(), d.categoria()));
    riga(QStringLiteral("tipo"), etichettaTipo(d.sottocategoria(), QString()));
    riga(QStringLiteral("emissione"), giornoDi(d.dataEmissione()));
    riga(QStringLiteral("scadenza"), giornoDi(d.dataScadenza()));
    riga(QStringLiteral("caricato il"), giornoDi(d.dataCaricamento()));
    riga(QStringLiteral("file"), d.fileName());
    // The title keeps its whole height; title and rows scroll when the frame is
    // full, so they never run under the buttons.
    titolo->setMinimumHeight(titolo->heightForWidth(kLarghezzaContenuto));
    QWidget *scorri = scorrimentoRighe(righe, kLarghezzaContenuto, m_posto);
    scorri->setObjectName(QStringLiteral("dettaglio_righe"));
    l->addWidget(scorri);

    QPointer<PopupDettaglioDocumento> self(this);
    // Turns a method into a button callback that does nothing once the dialog is gone. The task
    // the method returns is dropped, and the coroutine runs on by itself.
    const auto su = [self](auto metodo) {
        return [self, metodo] {
            if (self)
                (self.data()->*metodo)();
        };
    };
    // Gives back an empty action while the dialog is busy, which leaves the pill inactive. It is
    // decided at drawing time, so a change of state takes effect at the next redraw.
    const auto seLibero = [this](std::function<void()> f) {
        return libero() ? std::move(f) : std::function<void()>();
    };
    // Puts the buttons side by side at equal stretch. They are mostly built without a parent, and
    // setParent() here gives them an owner.
    const auto fila = [&](QList<QWidget *> bottoni) {
        auto *w = new QWidget(m_posto);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (QWidget *b : bottoni) {
            b->setParent(w);
            h->addWidget(b, 1);
        }
        l->addWidget(w);
    };
    // The action name must match the string given to impostaAzione(), since that comparison puts
    // the "…" on the right pill.
    const auto chiaro = [&](const QString &chiave, const QString &testo, const QString &icona,
                            const QString &azione, std::function<void()> f) -> QWidget * {
        return bottonePillola(chiave, testo, icona, Qt::white, Qt::black, m_azioneFile == azione,
                              seLibero(std::move(f)), nullptr);
    };

    QList<QWidget *> prima;
    if (m_offerta.file)
        prima << bottonePillola(QStringLiteral("dettaglio_apri"), QStringLiteral("APRI"),
                                QStringLiteral("visibility"), QColor::fromRgba(kVerdeApri),
                                Qt::white, m_azioneFile == QLatin1String("apri"),
                                seLibero(su(&PopupDettaglioDocumento::_apriFile)), nullptr);
    if (m_offerta.elimina) {
        auto *elimina = new BottoneRossoPopup(QStringLiteral("ELIMINA"), m_occupato,
                                              su(&PopupDettaglioDocumento::_elimina));
        elimina->setObjectName(QStringLiteral("dettaglio_elimina"));
        prima << elimina;
    }
    // A row with no button is not added, so it leaves no gap.
    if (!prima.isEmpty())
        fila(prima);
    if (m_offerta.file) {
        QPointer<QWidget> condividi;
        QWidget *scarica = chiaro(QStringLiteral("dettaglio_scarica"), QStringLiteral("SCARICA"),
                                  QStringLiteral("download"), QStringLiteral("scarica"),
                                  su(&PopupDettaglioDocumento::_scarica));
        auto *c = chiaro(QStringLiteral("dettaglio_condividi"), QStringLiteral("CONDIVIDI"),
                         QStringLiteral("share"), QStringLiteral("condividi"), {});
        // The share action needs its own button, to work out where it sits, so it can only be set
        // once the pill exists. That bypasses seLibero(), hence the separate test. The button is
        // held weakly because a redraw removes it.
        if (libero())
            static_cast<RiquadroPopup *>(c)->setAzione([self, c = QPointer<QWidget>(c)] {
                if (self)
                    self->_condividi(c);
            });
        fila({scarica, c});
    }
    QList<QWidget *> terza;
    if (m_offerta.modifica)
        terza << chiaro(QStringLiteral("dettaglio_modifica"), QStringLiteral("MODIFICA"),
                        QStringLiteral("edit"), QStringLiteral("modifica"),
                        su(&PopupDettaglioDocumento::_modifica));
    if (m_offerta.chiediSibe)
        terza << chiaro(QStringLiteral("dettaglio_chiedi_sibe"), QStringLiteral("CHIEDI A SIBE"),
                        QStringLiteral("star"), QStringLiteral("chiedi_sibe"),
                        su(&PopupDettaglioDocumento::_chiediSibe));
    if (!terza.isEmpty())
        fila(terza);
    // Blocked by m_occupato alone; _sostituisci() tests the flag again, before the file picker and
    // after the date.
    if (m_offerta.sostituisci)
        fila({bottonePillola(
            QStringLiteral("dettaglio_sostituisci"), QStringLiteral("SOSTITUISCI CON NUOVO"),
            QStringLiteral("sync"), Qt::white, Qt::black, false,
            m_occupato ? std::function<void()>() : su(&PopupDettaglioDocumento::_sostituisci),
            nullptr)});
    update();
}

// Reports each failure it handles to the user itself and returns nullopt, so callers only have to
// tidy up and stop.
QCoro::Task<std::optional<LinkDocumento>> PopupDettaglioDocumento::_link(QString azione) {
    QPointer<PopupDettaglioDocumento> self(this);
    if (!m_documento.haFile()) {
        snackPopup(this, QStringLiteral("Nessun file allegato"));
        co_return std::nullopt;
    }
    // Taken before the wait, because m_documento may not exist after it.
    const std::optional<QString> id = m_documento.reference().id();
    try {
        const LinkDocumento link = co_await apriDocumentoRemoto(azione, id);
        co_return link;
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        // The text is made first, while the exception is current; it is shown only if the dialog
        // is still there.
        const QString testo = messaggioApertura(std::current_exception());
        if (self)
            snackPopup(this, testo);
    }
    co_return std::nullopt;
}

// Marks the action, gets the address, reads the content and clears the mark. It returns the
// content with its address, which _condividi() passes on.
QCoro::Task<std::optional<std::pair<QByteArray, QString>>>
PopupDettaglioDocumento::_byteDelFile(QString azione) {
    QPointer<PopupDettaglioDocumento> self(this);
    impostaAzione(azione);
    const std::optional<LinkDocumento> link = co_await _link(azione);
    if (!link) {
        // _link() has already told the user why, so only the mark is cleared.
        if (self)
            impostaAzione(std::nullopt);
        co_return std::nullopt;
    }
    std::optional<QByteArray> byte;
    QString errore;
    try {
        byte = co_await leggiByteDaUrl(link->url);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        errore = testoErrore(std::current_exception());
    }
    if (!self)
        co_return std::nullopt;
    // Cleared before the result is handed back, so the pills no longer show "…" while the caller
    // saves or shares.
    impostaAzione(std::nullopt);
    if (!byte) {
        snackPopup(this, QStringLiteral("Non riesco a leggere il file: ") + errore);
        co_return std::nullopt;
    }
    co_return std::make_pair(*byte, link->url);
}

// Hands the address to the link opener without reading the content here.
QCoro::Task<void> PopupDettaglioDocumento::_apriFile() {
    QPointer<PopupDettaglioDocumento> self(this);
    impostaAzione(QStringLiteral("apri"));
    const std::optional<LinkDocumento> link = co_await _link(QStringLiteral("apri"));
    if (self && link) {
        const std::shared_ptr<desktop::LinkOpener> apri = linkOpener();
        // Starts as a failure, so a missing opener gives the same message as an address that could
        // not be opened.
        core::Status esito = core::Status::failure(QStringLiteral("unavailable"));
        if (apri) {
            const QUrl url(link->url);
            esito = co_await apri->openLink(url);
        }
        if (self && !esito.ok())
            snackPopup(this, QStringLiteral("Impossibile aprire il file"));
    }
    // Reached after a success, a refused link and a failed opening alike, so the mark does not
    // stay behind.
    if (self)
        impostaAzione(std::nullopt);
}

QCoro::Task<void> PopupDettaglioDocumento::_scarica() {
    QPointer<PopupDettaglioDocumento> self(this);
    const auto file = co_await _byteDelFile(QStringLiteral("scarica"));
    // A missing file needs no message here, as _byteDelFile() or _link() has already given one.
    if (!self || !file)
        co_return;
    const QString nome = m_documento.fileName();
    try {
        co_await salvaFileDocumento(nome, file->first);
        if (self)
            snackPopup(this, QStringLiteral("File scaricato: ") + nome);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        const QString errore = testoErrore(std::current_exception());
        if (self)
            snackPopup(this, QStringLiteral("Download fallito: ") + errore);
    }
}

QCoro::Task<void> PopupDettaglioDocumento::_condividi(QPointer<QWidget> bottone) {
    QPointer<PopupDettaglioDocumento> self(this);
    const auto file = co_await _byteDelFile(QStringLiteral("condividi"));
    if (!self || !file)
        co_return;
    std::optional<QRect> origine;
    // The button's rectangle in its window's coordinates: a 142 by 44 button placed at (14, 300)
    // gives exactly those four numbers. If the button is gone by now, origine stays empty.
    if (bottone)
        origine = QRect(bottone->mapTo(bottone->window(), QPoint(0, 0)), bottone->size());
    const EsitoCondivisione esito = co_await condividiDocumento(
        file->first, m_documento.fileName(), m_documento.titolo(), file->second, origine);
    if (!self)
        co_return;
    switch (esito) {
    case EsitoCondivisione::condiviso:
        snackPopup(this, QStringLiteral("Documento condiviso"));
        break;
    case EsitoCondivisione::annullato:
        snackPopup(this, QStringLiteral("Condivisione annullata"));
        break;
    case EsitoCondivisione::linkCopiato:
        snackPopup(this, QStringLiteral("Link del documento copiato: incollalo dove vuoi"));
        break;
    }
}

QCoro::Task<void> PopupDettaglioDocumento::_modifica() {
    QPointer<PopupDettaglioDocumento> self(this);
    auto *popup = new PopupModificaDocumento(m_documento);
    const QVariant esito = co_await mostraPopupRspp(this, popup);
    // A saved edit closes this dialog too, because m_documento still holds the values from before
    // it. A popup closed with no result gives an invalid QVariant, which reads as false, and the
    // dialog stays.
    if (self && esito.toBool())
        chiudiPopup(this);
}

QCoro::Task<void> PopupDettaglioDocumento::_chiediSibe() {
    // A copy, so the function being run stays alive through the wait even if the shared hook is
    // assigned again.
    const ChiediASibe chiedi = chiediASibeDocumento();
    if (!chiedi)
        co_return;
    // Falls back to the file name when the document has no title.
    const QString etichetta =
        m_documento.titolo().isEmpty() ? m_documento.fileName() : m_documento.titolo();
    co_await chiedi(this, QStringLiteral("documento"), m_documento.reference().id(), etichetta);
}

// Asks for the file and then the date, uploads, points the record to the new file and only then
// removes the old one. Nothing is changed until both questions are over.
QCoro::Task<void> PopupDettaglioDocumento::_sostituisci() {
    QPointer<PopupDettaglioDocumento> self(this);
    if (m_occupato)
        co_return;
    const core::Result<QList<desktop::PickedFile>> scelti = co_await scegliFileDocumento(this);
    if (!self)
        co_return;
    if (scelti.ok() && scelti.value().isEmpty())
        co_return;
    // A failed read and a refused file share one message path. first() relies on the empty list
    // having been ruled out just above.
    const std::optional<QString> rifiuto =
        scelti.ok() ? rifiutoFileDocumento(scelti.value().first())
                    : std::optional<QString>(QStringLiteral("File non leggibile, riprova"));
    if (rifiuto) {
        snackPopup(this, *rifiuto);
        co_return;
    }
    const desktop::PickedFile file = scelti.value().first();
    // An invalid stored date becomes no date, so the picker opens on today.
    const DataFacoltativa attuale = m_documento.dataScadenza().isValid()
                                        ? DataFacoltativa(m_documento.dataScadenza())
                                        : std::nullopt;
    const DataFacoltativa scadenza = co_await scegliGiornoDocumento(
        this, attuale, QStringLiteral("Nuova scadenza (annulla = invariata)"));
    // Tested again because two dialogs were waited for, and a deletion may have started in
    // between.
    if (!self || m_occupato)
        co_return;
    m_occupato = true;
    ridisegna();
    // The old file goes even when the dialog is closed during the upload.
    const DocumentiRecord vecchio = m_documento;

    const QString percorso = percorsoStorageDocumento(m_documento.azienda(), file.name,
                                                      core::clock().now().toMSecsSinceEpoch());
    const std::shared_ptr<storage::FileStorage> archivio = fileStorage();
    const db::DocumentReference riferimento = m_documento.reference();
    auto caricato = std::make_shared<bool>(false);
    // Works on captured values only, so it does not need the dialog. The uploaded flag is shared,
    // as it is read after the step has been moved away.
    std::function<QCoro::Task<bool>()> passo = [archivio, percorso, file, riferimento, scadenza,
                                                caricato]() -> QCoro::Task<bool> {
        if (!archivio)
            throw ErroreDocumento(QStringLiteral("unavailable"),
                                  QStringLiteral("Archivio dei file non disponibile"));
        const QString tipo = storage::contentTypeFor(file.name);
        const core::Result<QUrl> url = co_await archivio->upload(percorso, file.bytes, tipo);
        if (!url.ok())
            throw ErroreDocumento(url.error().code, url.error().message);
        *caricato = true;
        db::Map campi;
        campi.insert(QStringLiteral("percorsoStorage"), percorso);
        // The stored address belongs to the old file, so it is removed in the same update that
        // sets the new path.
        campi.insert(QStringLiteral("fileUrl"), db::FieldValue::deleteField());
        campi.insert(QStringLiteral("fileName"), file.name);
        campi.insert(QStringLiteral("dataCaricamento"), core::clock().now());
        // The stored digest follows the new content.
        campi.insert(QStringLiteral("hash"), hashFile(file.bytes));
        // An update changes only the fields it names, so a cancelled date picker leaves the stored
        // expiry untouched.
        if (scadenza)
            campi.insert(QStringLiteral("dataScadenza"), *scadenza);
        // If this write is refused the record still points to the old file; the throw leads to the
        // removal of the new one below.
        const core::Status scritto = co_await firestore().update(riferimento, campi);
        if (!scritto.ok())
            throw ErroreDocumento(scritto.error().code, scritto.error().message);
        co_return true;
    };
    // The same action name as for a new upload.
    const QString azione = QStringLiteral("upload_documento");
    const QVariantMap dettagli{{QStringLiteral("contesto"), QStringLiteral("rspp")}};
    std::optional<QString> errore;
    try {
        co_await DiarioAzioni::registra<bool>(azione, std::move(passo), dettagli);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        errore = testoErrore(std::current_exception());
    }
    // Only one of the two files is meant to remain: after a failure the new one is removed if it
    // was uploaded, after a success the old one. This comes before the test of `self` on purpose.
    if (errore) {
        if (*caricato && archivio) {
            const core::Status rimosso = co_await archivio->remove(percorso);
            // The outcome is ignored, because the error shown to the user is the one that stopped
            // the replacement.
            static_cast<void>(rimosso);
        }
    } else {
        co_await _eliminaFileStorage(vecchio);
    }
    if (!self)
        co_return;
    m_occupato = false;
    if (errore) {
        // Needed only on failure, to make the buttons active again; on success the dialog closes,
        // as its m_documento still describes the old file.
        ridisegna();
        snackPopup(this, QStringLiteral("Sostituzione rifiutata: ") + *errore);
        co_return;
    }
    chiudiPopupConEsito(this, QStringLiteral("Documento sostituito"));
}

QCoro::Task<void> PopupDettaglioDocumento::_elimina() {
    QPointer<PopupDettaglioDocumento> self(this);
    if (m_occupato)
        co_return;
    const QString domanda =
        QStringLiteral("Eliminare \"") + m_documento.titolo() + QStringLiteral("\"?");
    const bool si = co_await _conferma(this, domanda);
    // The confirmation was waited for, so the dialog may be gone or another operation may have
    // begun.
    if (!si || !self || m_occupato)
        co_return;
    m_occupato = true;
    ridisegna();
    // The stored file goes even when the dialog is closed during the deletion.
    const DocumentiRecord documento = m_documento;
    std::optional<QString> errore;
    try {
        const db::DocumentReference riferimento = documento.reference();
        // The record goes first: if that is refused, the file is left alone and the document stays
        // whole.
        const core::Status esito = co_await firestore().remove(riferimento);
        // Some errors carry no message; the code is then shown, so the user does not read an empty
        // reason.
        if (!esito.ok())
            errore = esito.error().message.isEmpty() ? esito.error().code : esito.error().message;
        else
            co_await _eliminaFileStorage(documento);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        errore = testoErrore(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the redraw, which would otherwise draw the buttons as still busy.
    m_occupato = false;
    if (errore) {
        ridisegna();
        snackPopup(this, QStringLiteral("Eliminazione rifiutata: ") + *errore);
        co_return;
    }
    chiudiPopupConEsito(this, QStringLiteral("Documento eliminato"));
}

} // namespace orv
