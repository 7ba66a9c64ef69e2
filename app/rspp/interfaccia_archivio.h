#pragma once

class QWidget;

namespace orv {

class DatiArchivio;

// What the archive page's pieces (folders, reminder, assistant pills) read
// from the page that holds them: they are libraries and must not include the
// page itself.
class PaginaArchivio {
public:
    // From this width the pills show their texts and popups are wide.
    static constexpr int kFinestraLarga = 700;

    virtual ~PaginaArchivio();

    virtual DatiArchivio *datiArchivio() const = 0;
    // The count of proposals to review, shown on the assistant's pill.
    virtual int badgeDaRivedere() const = 0;

    // The archive page that holds w (or is w), or nullptr.
    static PaginaArchivio *di(QWidget *w);
    // The widget of that page, or w's window when none holds it.
    static QWidget *widgetDi(QWidget *w);
};

} // namespace orv
