#include "rspp/interfaccia_archivio.h"

#include <QWidget>

namespace orv {

// Out of line: the type's identity lives in one library, so the cast below
// finds the page whichever library built it.
PaginaArchivio::~PaginaArchivio() = default;

PaginaArchivio *PaginaArchivio::di(QWidget *w) {
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *pagina = dynamic_cast<PaginaArchivio *>(p))
            return pagina;
    return nullptr;
}

QWidget *PaginaArchivio::widgetDi(QWidget *w) {
    for (QWidget *p = w; p; p = p->parentWidget())
        if (dynamic_cast<PaginaArchivio *>(p))
            return p;
    return w ? w->window() : nullptr;
}

} // namespace orv
