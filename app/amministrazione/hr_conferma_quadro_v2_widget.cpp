/*
 * Sets the shared superior confirmation page to the quadro role.
 */
#include "amministrazione/hr_conferma_quadro_v2_widget.h"

namespace orv {

// The base is built first, from arguments still intact; only then are they moved into the members.
HRConfermaQuadroV2Widget::HRConfermaQuadroV2Widget(
    std::optional<InfoUtentiRecord> ricevoUtente,
    std::optional<db::DocumentReference> ricevoQuadroRef, std::optional<UsersRecord> ricevoQuadro,
    QWidget *parent)
    : ConfermaSuperiorePagina(RuoloSuperiore::quadro, ricevoUtente, ricevoQuadroRef, ricevoQuadro,
                              parent)
    , m_ricevoUtente(std::move(ricevoUtente))
    , m_ricevoQuadroRef(std::move(ricevoQuadroRef))
    , m_ricevoQuadro(std::move(ricevoQuadro)) {}

} // namespace orv
